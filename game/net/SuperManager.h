// The central manager: a value tree holding the configuration, the file cache and the image downloader in one
// object. It queues events from any thread and delivers one per frame to the current screen, serves the texts
// of the current language, keeps the connection and user settings, and offers a second, public lock.
// pushEvent and clearEvents are thread-safe, NetEvent and NetData run on the socket client's worker; everything
// else belongs to the main thread.
#pragma once

#include <atomic>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>

#include "data/Obj.h"
#include "data/Storage.h"
#include "data/TextSource.h"
#include "net/ImageDownloader.h"
#include "net/NetworkHandler.h"

class EventReceiver;
class NvEvent;

class SuperManager : public Obj, public Storage, public ImageDownloader, public NetworkHandler, public TextSource {
public:
    static constexpr const char* kServerLanguageFile = "ServerLanguage.json";
    // Connection ids of the shared socket client and the receive sizes (so the largest frames) of each.
    static constexpr int kServerConnection = 0;
    static constexpr int kProxyConnection = 1;
    static constexpr int kServerReceiveSize = 1048576;
    static constexpr int kProxyReceiveSize = 10240;
    static constexpr int kConnectDelayMs = 300;
    static constexpr float kWatchdogSeconds = 10.0f;
    // Socket packets wait only while the queue holds fewer events and bytes than these; a peer that floods it
    // past them is dropped as lost.
    static constexpr size_t kMaxQueuedEvents = 4096;
    static constexpr size_t kMaxQueuedBytes = size_t(32) << 20;

    // The one manager; set by its construction, which also makes it the text source of entry::getString.
    static SuperManager* getInstance();

    SuperManager();
    ~SuperManager() override;

    void publicLock() { _publicLock.lock(); }
    void publicUnLock() { _publicLock.unlock(); }

    void setScale(float scale);
    float& getScale();

    // Any thread. An event with a text and no value object.
    void pushEvent(int type, const std::string& text);
    void pushEvent(int type, int value, const std::string& text);
    // The event takes over the caller's reference of `object` (which must not be autoreleased).
    void pushEvent(int type, Obj* object);
    void clearEvents();
    size_t getEventCount() const;
    // The bytes the queued events hold: texts, and for packets the frame and its payload as read.
    size_t getQueuedBytes() const;
    // Advances the game clock by `dt` and hands the oldest queued event to the current screen. Without a
    // screen the events wait.
    void step(float dt);

    // Reads a scrambled file into `target` (entry::openAndDecrypt).
    bool loadLang(const std::string& path, Obj& target);
    void loadLanguage(int index);
    void nextLanguage();
    // Saves `serverTexts` (when given) as the server language file, then reloads the server texts from it.
    void onLanguageDownloaded(Obj* serverTexts);
    int getLanguageIndex() const { return _languageIndex; }
    const std::string& getLanguageName() const { return _languageName; }

    // "" when the id is out of range or the table is absent.
    std::string getText(int id) const;
    // Replaces a loaded language-independent text (a development server standing in for a configured address);
    // false when the id is out of range or the table is absent.
    bool setText(int id, const std::string& value);
    std::string getClientString(int id) const override;
    const std::string& getAttr(int id) const;
    Obj* getClientData(const std::string& key) const;
    // A text the server sent: a text, a map by language, a server text id, or an array of a format and up
    // to four arguments whose "%s" are replaced in order (nothing else in the format is interpreted). A filled
    // format is cut at 16 KiB.
    std::string getServerString(Obj* value) const override;

    // The connection: to the proxy when the session key is old or no server is known, else to the server.
    void openNetwork();
    // Stops the connection; `notify` replaces every queued event with one EventClosed.
    void closeNetwork(bool notify);
    // Forgets the session key's age, so the next openNetwork asks the proxy again.
    void resetKey();
    void startCheckTimeout() { _watchdog = kWatchdogSeconds; }
    // Disarms the watchdog; whether it was armed.
    bool stopCheckTimeout();
    // The session key came from the proxy more than five hours ago (or on an hour the clock has since gone
    // back past, as when the month turns).
    bool isKeyTimeout() const;
    using WallClock = std::time_t (*)();
    // Where the key's age is read; null restores the system clock. Tests set it before connecting.
    void setWallClock(WallClock clock) { _wallClock = clock ? clock : &systemTime; }
    // A reusable block of at least `size` bytes (at least 102,400); earlier contents are not kept.
    char* getNetworkBuffer(int size);

    bool isSound() const { return _sound; }
    void setSound(bool on) { _sound = on; }
    bool isMusic() const { return _music; }
    void setMusic(bool on) { _music = on; }
    bool isVibrate() const { return _vibrate; }
    void setVibrate(bool on) { _vibrate = on; }

    virtual EventReceiver* getScreen() { return _screen; }
    virtual void setScreen(EventReceiver* screen) { _screen = screen; }
    virtual int getProductID() { return _productID; }
    virtual void setProductID(int id) { _productID = id; }
    // getVersion(id) is the file cache's.
    using Storage::getVersion;
    virtual std::string getVersion() { return _version; }
    virtual void setVersion(const std::string& value) { _version = value; }
    virtual std::string getSessionKey() { return _sessionKey; }
    virtual void setSessionKey(const std::string& value) { _sessionKey = value; }
    virtual std::string getProxyKey() { return _proxyKey; }
    virtual void setProxyKey(const std::string& value) { _proxyKey = value; }
    virtual std::string getIp() { return _ip; }
    virtual void setIp(const std::string& value) { _ip = value; }
    virtual std::string getPort() { return _port; }
    virtual void setPort(const std::string& value) { _port = value; }
    virtual std::string getProxyIp() { return _proxyIp; }
    virtual void setProxyIp(const std::string& value) { _proxyIp = value; }
    virtual std::string getProxyPort() { return _proxyPort; }
    virtual void setProxyPort(const std::string& value) { _proxyPort = value; }
    virtual std::string getSessionID() { return _sessionID; }
    virtual void setSessionID(const std::string& value) { _sessionID = value; }
    virtual const std::string& getUID() { return _uid; }
    virtual void setUID(const std::string& value) { _uid = value; }
    virtual const std::string& getSecret() { return _secret; }
    virtual void setSecret(const std::string& value) { _secret = value; }
    // Screen size, configuration, language, server texts and the sound, music and vibrate switches.
    virtual void loadConfig(const std::string& name);
    virtual void start() {}
    virtual void pause() {}
    virtual void resume() {}
    // Writes the cache index and ends the engine's main loop.
    virtual void stop();
    void NetEvent(int connectionId, EventCode code) override;
    int NetData(int connectionId, char* data, int length) override;

private:
    static std::time_t systemTime() { return std::time(nullptr); }
    // Day of month x 24 + hour, local time, of the wall clock.
    int hourStamp() const;
    // The watchdog's part of the frame step.
    void stepWatchdog(float dt);
    // Stops the shared client reporting here and frees the network block (destruction).
    void releaseNetwork();

    // `table` when it is an array, else null: texts are read by index only from arrays.
    static Obj* arrayOrNull(Obj* table);

    std::atomic<int> _keyHour{-10};
    std::atomic<WallClock> _wallClock{&systemTime};
    float _watchdog = -1.f;
    char* _networkBuffer = nullptr;
    int _networkBufferSize = 0;
    struct Queued {
        NvEvent* event;
        size_t bytes;
    };
    // Queues the event, or when `bounded` and the queue is at its limits releases it and returns false.
    bool queue(NvEvent* event, size_t bytes, bool bounded);

    std::deque<Queued> _events;
    size_t _queuedBytes = 0;
    mutable std::mutex _eventLock;
    std::mutex _publicLock;
    // Point into _clientData and _serverLanguageData; refreshed whenever those are reloaded.
    Obj* _texts = nullptr;
    Obj* _attrs = nullptr;
    Obj* _clientTexts = nullptr;
    Obj* _serverTexts = nullptr;
    Obj _clientData;
    Obj _serverLanguageData;
    int _languageIndex = 0;
    std::string _languageName;
    bool _sound = true;
    bool _music = true;
    bool _vibrate = true;
    EventReceiver* _screen = nullptr;
    int _productID = 0;
    std::string _version, _sessionKey, _proxyKey, _ip, _port, _proxyIp, _proxyPort, _sessionID, _uid, _secret;
};
