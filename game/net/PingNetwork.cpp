/*
 * Sends one ping at a time and judges the connection by how long the reply takes. update decides
 * under the lock whether to send, give up on a connect or start again, and acts after leaving it.
 * NetData turns a reply into a sample, and onSlow and onFine move between fine, warned and slow.
 * The result is kept in an atomic flag, which update passes to the listener on its own thread.
 */
#include "net/PingNetwork.h"

#include "data/entry.h"
#include "net/Client.h"

namespace {

// A round trip this much slower than the average is slow (the single-precision value of 1.2).
constexpr double kSlowFactor = 1.2000000476837158;
// Shorter round trips count as this long, so a quick network does not make every small delay look slow.
constexpr double kFloorSeconds = 1.0;
// A round trip this far above the average is an outlier and ignored.
constexpr double kOutlierSeconds = 2.0;

}  // namespace

PingNetwork* PingNetwork::getInstance() {
    static PingNetwork instance;
    return &instance;
}

PingNetwork::PingNetwork() : _own(Client::create()), _client(_own.get()) {}

PingNetwork::~PingNetwork() {
    if (_own) _own->stopClient();
}

double PingNetwork::wallClock() { return static_cast<double>(entry::realTime()) / 1000.0; }

void PingNetwork::setupInfo(const std::string& host, const std::string& port) {
    if (_own) _own->setAddress(host, port, kConnectionId);
}

void PingNetwork::setupTime(float interval, float connectTimeout) {
    std::lock_guard<std::mutex> guard(_lock);
    _interval = interval;
    _connectTimeout = connectTimeout;
}

void PingNetwork::setData(const char* bytes, int length) {
    std::lock_guard<std::mutex> guard(_lock);
    _payload.assign(bytes ? bytes : "", bytes && length > 0 ? static_cast<size_t>(length) : 0);
}

void PingNetwork::setClient(Client* client) {
    if (_own) _own->stopClient();
    _own.reset();
    if (!client) {
        _own = Client::create();
        client = _own.get();
    }
    _client = client;
}

void PingNetwork::start() {
    stop();
    _fine = true;
    _started = true;
}

void PingNetwork::stop() {
    _started = false;
    reset(true);
}

double PingNetwork::getAverage() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _average;
}

bool PingNetwork::isAwaitingReply() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _awaiting;
}

void PingNetwork::update(float dt) {
    bool fine = _fine;
    // Reported on a change only, and before the started check, so the state also reaches the
    // listener after stop.
    if (fine != _lastFine) {
        _lastFine = fine;
        if (_listener) _listener->onPingStatus(fine);
    }
    if (!_started) return;
    if (!Client::getInstance()->isConnected() || (!_own && !_client->isConnected())) return;
    double now = _clock();
    bool send = false, restart = false, timedOut = false;
    std::string payload;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _sinceLast += dt;
        double waited = now - _sendTime;
        double interval = currentInterval();
        if (_sinceLast >= interval) {
            _sinceLast = 0;
            if (_client->isConnected() && !_awaiting) {
                _sendTime = now;
                _awaiting = true;
                send = true;
                payload = _payload;
                // The wait so far belongs to the previous ping; left in place, it could mark the
                // new one slow at once.
                waited = 0;
            }
        }
        if (_client->isConnecting() || _client->isConnected()) {
            if (_awaiting && _client->isConnected()) {
                // A reply still missing after the interval counts as slow; once warned, that is
                // half as long, 5 instead of 10 seconds.
                if (waited > interval) onSlow();
            } else if (_own && _client->isConnecting() && waited > _connectTimeout) {
                timedOut = true;
            }
        } else if (_own && waited > _interval) {
            // Also marks the start of the connect attempt: the connect timeout runs from here, and
            // further attempts are spaced by the interval.
            _sendTime = now;
            restart = true;
        }
    }
    if (send) _client->sendData(payload.data(), static_cast<int>(payload.size()));
    // reset takes the same non-recursive lock, so this must stay outside the block above.
    if (timedOut) reset(true);
    if (restart) _client->startClient(this, kReceiveSize, kConnectDelayMs);
}

void PingNetwork::onPacket() {
    if (!_started || !_client->isConnected()) return;
    std::lock_guard<std::mutex> guard(_lock);
    _fine = true;
    _sinceLast = 0;
}

void PingNetwork::NetEvent(int, EventCode code) {
    _fine = code == EventConnected;
    reset(code != EventConnected);
}

int PingNetwork::NetData(int, char*, int length) {
    std::lock_guard<std::mutex> guard(_lock);
    // A reply is known by its length alone; shorter input is left to collect.
    if (length < static_cast<int>(_payload.size())) return 0;
    if (!_awaiting) return length;
    _awaiting = false;
    double roundTrip = _clock() - _sendTime;
    // With the starting average of 2.0, a first round trip of 4 seconds or more is dropped.
    if (roundTrip >= _average + kOutlierSeconds) return length;
    _samples[_sampleIndex] = roundTrip > kFloorSeconds ? roundTrip : kFloorSeconds;
    _sampleIndex = (_sampleIndex + 1) % kSamples;
    double sum = 0;
    int count = 0;
    for (double sample : _samples) {
        // Stored samples are at least 1.0, so zero marks an unused slot and count is never 0.
        if (sample > 0) {
            sum += sample;
            ++count;
        }
    }
    _average = sum / count;
    // Samples 1.0 and 2.0 average 1.5, and 2.0 exceeds 1.8, so the second is slow.
    if (roundTrip > kSlowFactor * _average)
        onSlow();
    else
        onFine();
    return length;
}

// Needs the lock held by the caller. The first slow result only uses up _fineBefore; a second one
// without onFine or reset in between clears _fine.
void PingNetwork::onSlow() {
    _awaiting = false;
    if (_fineBefore)
        _fineBefore = false;
    else
        _fine = false;
}

void PingNetwork::onFine() {
    _fine = true;
    _fineBefore = true;
    _awaiting = false;
}

void PingNetwork::reset(bool stopClient) {
    {
        std::lock_guard<std::mutex> guard(_lock);
        for (double& sample : _samples) sample = 0;
        _sampleIndex = 0;
        _sinceLast = 0;
        _awaiting = false;
        _sendTime = _clock();
        _average = 2.0;
        _fineBefore = true;
    }
    if (_own && stopClient) _own->stopClient();
}
