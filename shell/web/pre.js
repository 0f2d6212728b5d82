// Runs before the program: the saves folder is IndexedDB's copy, read back before main() starts.
Module['preRun'] = (Module['preRun'] || []).concat(function() {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('brk-saves');
  FS.syncfs(true, function(error) {
    if (error) console.error('saves not read: ' + error);
    removeRunDependency('brk-saves');
  });
});
