// The stored settings: bool, int, float and string values by key, kept as a small JSON file in the writable
// folder ("UserDefault.json"); the process-wide store follows the writable folder when it changes (unsaved sets
// go to the old folder first). Sets stay in memory until `flush` (or the end of the process) saves the file.
// A damaged file reads as no settings. Thread-safe (one lock); the game uses it from the main thread.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace eng {

class UserDefault {
public:
    static UserDefault* getInstance();

    // A store kept in `filePath`, read at once; the process-wide one lives in the writable folder.
    explicit UserDefault(std::string filePath);
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    // A missing key, or a value stored with another type, gives the default.
    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.f) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Hands the settings to the save writer, which replaces the file crash-safely off this thread.
    void flush();

private:
    using Value = std::variant<bool, int, double, std::string>;
    // Saves unsaved sets to the current file, then reads `filePath` instead.
    void follow(const std::string& filePath);
    void load();
    // Hands the settings to the save writer; the caller holds the lock.
    void save();
    void set(const std::string& key, Value value);

    std::string _filePath;
    std::map<std::string, Value> _values;
    bool _dirty = false;
    mutable std::mutex _lock;
};

}  // namespace eng
