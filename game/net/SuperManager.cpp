/*
 * Holds the application's shared state: the event queue, configuration, language and texts. Events
 * are queued under _eventLock, and step hands them to the current screen. loadConfig fills the
 * configuration table, and the text getters read through pointers into that table and the server
 * language table. Those pointers are borrowed, so they are dropped before their table is cleared
 * or reloaded and looked up again afterwards.
 */
#include "net/SuperManager.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/entry.h"
#include "eng/base/Director.h"
#include "eng/base/UserDefault.h"
#include "net/EventReceiver.h"
#include "net/NvEvent.h"
#include "net/PingNetwork.h"

namespace {

SuperManager* s_instance = nullptr;
const std::string kNoText;
// Server text arrays carry a format and at most this many arguments.
constexpr int kMaxFormatArguments = 4;
// Formats nested in arguments multiply what a few bytes of a server's value can fill in; no text on screen
// needs more.
constexpr size_t kMaxServerText = 16384;

}  // namespace

SuperManager* SuperManager::getInstance() { return s_instance; }

SuperManager::SuperManager() : ImageDownloader(static_cast<Storage&>(*this)) {
    s_instance = this;
    entry::setTextSource(this);
}

SuperManager::~SuperManager() {
    releaseNetwork();
    clearEvents();
    // A newer manager may have taken the place already; only this one's own registration is
    // undone.
    if (s_instance == this) s_instance = nullptr;
    if (entry::getTextSource() == this) entry::setTextSource(nullptr);
}

void SuperManager::setScale(float scale) { entry::_scale = scale; }

float& SuperManager::getScale() { return entry::_scale; }

void SuperManager::pushEvent(int type, const std::string& text) { pushEvent(type, 0, text); }

void SuperManager::pushEvent(int type, int value, const std::string& text) {
    queue(new NvEvent(type, value, text, nullptr), text.size(), false);
}

void SuperManager::pushEvent(int type, Obj* object) { queue(new NvEvent(type, 0, "", object), 0, false); }

// Takes over the caller's reference to the event: it goes into the queue or is released here on
// refusal. Unbounded events skip the limits but still count towards them.
bool SuperManager::queue(NvEvent* event, size_t bytes, bool bounded) {
    {
        std::lock_guard<std::mutex> guard(_eventLock);
        if (!bounded || (_events.size() < kMaxQueuedEvents && _queuedBytes + bytes <= kMaxQueuedBytes)) {
            _events.push_back({event, bytes});
            _queuedBytes += bytes;
            return true;
        }
    }
    event->release();
    return false;
}

void SuperManager::clearEvents() {
    std::deque<Queued> dropped;
    {
        std::lock_guard<std::mutex> guard(_eventLock);
        dropped.swap(_events);
        _queuedBytes = 0;
    }
    for (Queued& queued : dropped) queued.event->release();
}

size_t SuperManager::getEventCount() const {
    std::lock_guard<std::mutex> guard(_eventLock);
    return _events.size();
}

size_t SuperManager::getQueuedBytes() const {
    std::lock_guard<std::mutex> guard(_eventLock);
    return _queuedBytes;
}

void SuperManager::step(float dt) {
    stepWatchdog(dt);
    entry::_currentTime += dt;
    PingNetwork::getInstance()->update(dt);
    EventReceiver* screen = getScreen();
    if (!screen) return;
    NvEvent* event = nullptr;
    {
        std::lock_guard<std::mutex> guard(_eventLock);
        if (_events.empty()) return;
        // At most one event leaves per step, so ten queued events need ten steps; without a screen
        // they wait.
        event = _events.front().event;
        _queuedBytes -= _events.front().bytes;
        _events.pop_front();
    }
    // Delivered outside the lock, so the screen may push further events while it handles this one.
    screen->processEvent(event);
    event->release();
}

bool SuperManager::loadLang(const std::string& path, Obj& target) { return entry::openAndDecrypt(&target, path); }

void SuperManager::loadConfig(const std::string& name) {
    entry::_screenSize = eng::Director::getInstance()->getVisibleSize();
    // Taken whole or not at all: a damaged file leaves the built-in defaults (no texts, the default tuning).
    _texts = _attrs = _clientTexts = nullptr;
    _languageName.clear();
    _clientData.clear();
    Obj loaded;
    if (loadLang(name, loaded)) {
        _clientData.setObjType(loaded.getObjType());
        _clientData.merge(&loaded);
    } else {
        std::fprintf(stderr, "configuration \"%s\" is missing or damaged: the built-in defaults stay\n", name.c_str());
    }
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    // Without a saved choice, the configuration's "version" number is the starting language index,
    // or 0 without one.
    _languageIndex = settings->getIntegerForKey("language", _clientData.getInt("version", 0));
    // Reads the server language file first, because loadLanguage looks up the chosen language in
    // it.
    onLanguageDownloaded(nullptr);
    loadLanguage(_languageIndex);
    _texts = arrayOrNull(_clientData.at("text"));
    _attrs = arrayOrNull(_clientData.at("attrs"));
    _music = settings->getBoolForKey("Music", true);
    _sound = settings->getBoolForKey("Sound", true);
    _vibrate = settings->getBoolForKey("Vibrate", true);
}

void SuperManager::loadLanguage(int index) {
    Obj* order = arrayOrNull(_clientData.at("order"));
    if (!order || order->size() == 0) return;
    int count = order->size();
    // Wraps in both directions, which nextLanguage relies on: with 3 languages, 3 becomes 0 and -1
    // becomes 2.
    _languageIndex = (index % count + count) % count;
    _languageName = order->getString(_languageIndex);
    eng::UserDefault::getInstance()->setIntegerForKey("language", _languageIndex);
    _clientTexts = arrayOrNull(_clientData.at(_languageName));
    _serverTexts = arrayOrNull(_serverLanguageData.at(_languageName));
}

void SuperManager::nextLanguage() { loadLanguage(_languageIndex + 1); }

void SuperManager::onLanguageDownloaded(Obj* serverTexts) {
    if (serverTexts) serverTexts->saveTo(kServerLanguageFile, "");
    _serverTexts = nullptr;
    _serverLanguageData.loadFrom(kServerLanguageFile, "");
    _serverTexts = arrayOrNull(_serverLanguageData.at(_languageName));
}

std::string SuperManager::getText(int id) const { return _texts ? _texts->getString(id) : ""; }

bool SuperManager::setText(int id, const std::string& value) {
    if (!_texts || id < 0 || id >= _texts->size()) return false;
    Obj*& slot = _texts->getArray()[static_cast<size_t>(id)];
    // The new text is in the slot before the old object is released, so the table never holds a
    // dead pointer. The next loadConfig discards the change.
    Obj* old = slot;
    slot = new Obj(value);
    old->release();
    return true;
}

std::string SuperManager::getClientString(int id) const { return _clientTexts ? _clientTexts->getString(id) : ""; }

const std::string& SuperManager::getAttr(int id) const { return _attrs ? _attrs->getStringRef(id) : kNoText; }

Obj* SuperManager::getClientData(const std::string& key) const { return _clientData.at(key); }

// Resolves a server value by its type: a string is the text itself, a map is read by language
// name, an integer is an index into the server texts, and an array is a format followed by its
// arguments. Array elements go through the same method, so [5, "x"] fills text 5 with "x". Strings
// and maps work without server texts; integers and arrays then give "".
std::string SuperManager::getServerString(Obj* value) const {
    if (!value) return "";
    if (value->is(Obj::String)) return value->getStringRef();
    if (value->is(Obj::Map)) return value->getString(_languageName, "");
    if (!_serverTexts) return "";
    if (value->is(Obj::Int64)) {
        long long id = value->getInt64();
        // Checked as 64 bits before narrowing, so 4294967296 is refused and not read as 0.
        return id >= 0 && id < _serverTexts->size() ? _serverTexts->getString(static_cast<int>(id)) : "";
    }
    if (!value->is(Obj::Array) || value->size() == 0) return "";
    std::string format = getServerString(value->at(0));
    if (format.empty()) return "";
    int count = value->size() - 1;
    // With no arguments, or more than four, the format is returned unfilled.
    if (count < 1 || count > kMaxFormatArguments) return format;
    std::vector<std::string> arguments;
    for (int i = 1; i <= count; ++i) arguments.push_back(getServerString(value->at(i)));
    std::string text = entry::fillText(format, arguments);
    // Nested arrays pass through here as well, so an array argument is cut before it goes into the
    // outer text.
    if (text.size() > kMaxServerText) text.resize(kMaxServerText);
    return text;
}

void SuperManager::stop() {
    saveMap();
    eng::Director::getInstance()->end();
}

// A value of another type counts as missing, so the getters fall back to empty text.
Obj* SuperManager::arrayOrNull(Obj* table) { return table && table->is(Obj::Array) ? table : nullptr; }
