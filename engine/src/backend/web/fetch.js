// The page side of FetchWorker: one fetch per transfer, its body read as a stream and handed to the program
// chunk by chunk. The program's answers stop a transfer it has refused; the time limits are kept here.
mergeInto(LibraryManager.library, {
  $brkFetches: {},

  brk_fetch_start__deps: ['$brkFetches', 'malloc', 'free'],
  brk_fetch_start: function(id, post, url, headerLines, body, bodyLength, totalSeconds, lowSpeedBytes,
                            lowSpeedSeconds) {
    var controller = new AbortController();
    var transfer = {controller: controller, reason: null, done: false, received: 0};
    brkFetches[id] = transfer;
    var toProgram = function(text) {
      var size = lengthBytesUTF8(text) + 1;
      var pointer = _malloc(size);
      stringToUTF8(text, pointer, size);
      return pointer;
    };
    var finish = function(error) {
      if (transfer.done) return;
      transfer.done = true;
      clearTimeout(transfer.timer);
      clearInterval(transfer.watch);
      delete brkFetches[id];
      var pointer = error === null ? 0 : toProgram(error);
      _brk_fetch_end(id, pointer);
      if (pointer) _free(pointer);
    };
    var stop = function(reason) {
      transfer.reason = reason;
      controller.abort();
    };
    if (totalSeconds > 0) {
      transfer.timer = setTimeout(function() { stop('timed out after ' + totalSeconds + ' s'); }, totalSeconds * 1000);
    }
    if (lowSpeedSeconds > 0) {
      // As libcurl does: fewer than lowSpeedBytes a second over the last lowSpeedSeconds, counted from the
      // request on, ends the transfer. One sample a second; ticks[0] is the count lowSpeedSeconds ago.
      var ticks = [0];
      transfer.watch = setInterval(function() {
        ticks.push(transfer.received);
        if (ticks.length > lowSpeedSeconds + 1) ticks.shift();
        var full = ticks.length === lowSpeedSeconds + 1;
        if (full && ticks[lowSpeedSeconds] - ticks[0] < lowSpeedBytes * lowSpeedSeconds) {
          stop('slower than ' + lowSpeedBytes + ' bytes/s for ' + lowSpeedSeconds + ' s');
        }
      }, 1000);
    }
    var headers = new Headers();
    UTF8ToString(headerLines).split('\n').forEach(function(line) {
      var colon = line.indexOf(':');
      if (colon <= 0) return;
      try {
        headers.append(line.substring(0, colon).trim(), line.substring(colon + 1).trim());
      } catch (e) {
        // A name or value the browser refuses to send is left out, as a forbidden header is.
      }
    });
    var init = {method: post ? 'POST' : 'GET', headers: headers, signal: controller.signal, redirect: 'follow',
                cache: 'no-store', credentials: 'same-origin'};
    if (post) init.body = HEAPU8.slice(body, body + bodyLength);
    var target = UTF8ToString(url);
    fetch(target, init).then(function(response) {
      if (transfer.done) return;
      var lines = '';
      response.headers.forEach(function(value, name) { lines += name + ': ' + value + '\n'; });
      var length = response.headers.get('content-length');
      var pointer = toProgram(lines);
      var wanted = _brk_fetch_headers(id, response.status, pointer, length === null ? -1 : Number(length));
      _free(pointer);
      if (!wanted) {
        stop(null);
        finish(null);
        return;
      }
      if (!response.body) {
        finish(null);
        return;
      }
      var reader = response.body.getReader();
      var pump = function() {
        return reader.read().then(function(step) {
          if (transfer.done) return;
          if (step.done) {
            finish(null);
            return;
          }
          var chunk = step.value;
          transfer.received += chunk.length;
          var data = _malloc(chunk.length || 1);
          HEAPU8.set(chunk, data);
          var more = _brk_fetch_chunk(id, data, chunk.length);
          _free(data);
          if (!more) {
            stop(null);
            finish(null);
            return;
          }
          return pump();
        });
      };
      return pump();
    }).catch(function(error) {
      if (transfer.done) return;
      finish(transfer.reason !== null ? transfer.reason : String(error && error.message ? error.message : error));
    });
  },

  brk_fetch_abort__deps: ['$brkFetches'],
  brk_fetch_abort: function(id) {
    var transfer = brkFetches[id];
    if (!transfer) return;
    transfer.done = true;
    clearTimeout(transfer.timer);
    clearInterval(transfer.watch);
    delete brkFetches[id];
    transfer.controller.abort();
  },
});
