/*
 * Keeps typed settings in a map and stores them as one JSON object in the writable folder. Setters
 * only change the map and mark it dirty; flush turns the whole map into text and hands it to
 * SaveWriter, which writes on its own thread. Getters give the caller's default when the key is
 * missing or holds an unsuitable type. One lock guards the map; load and save do not take it, so
 * their callers hold it or run while the object is being built.
 */
#include "eng/base/UserDefault.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"

namespace eng {

namespace {

std::string storePath() { return FileUtils::getInstance()->getWritablePath() + "UserDefault.json"; }

}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault instance(storePath());
    // Compared on each call, so a changed writable folder switches the store to that folder's
    // file.
    instance.follow(storePath());
    return &instance;
}

UserDefault::UserDefault(std::string filePath) : _filePath(std::move(filePath)) { load(); }

UserDefault::~UserDefault() {
    if (!_dirty) return;
    flush();
    // The process is ending: the writer's exit drain may already have run.
    SaveWriter::getInstance()->flush();
}

void UserDefault::follow(const std::string& filePath) {
    std::lock_guard<std::mutex> guard(_lock);
    if (filePath == _filePath) return;
    // Unsaved values go to the old path before it is replaced. This calls save because flush would
    // lock the same mutex again.
    if (_dirty) save();
    // The new folder's file may itself still be on its way to disk from an earlier move.
    SaveWriter::getInstance()->flush();
    _filePath = filePath;
    // load only adds keys, so old ones left here would leak into the new store.
    _values.clear();
    load();
}

void UserDefault::load() {
    std::string text = FileUtils::getInstance()->getStringFromFile(_filePath);
    rapidjson::Document doc;
    // The iterative parser keeps its state on the heap, so deeply nested text does not use up the
    // call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    // Text that is empty, damaged or not an object leaves the map empty, and getters then return
    // their defaults.
    if (doc.HasParseError() || !doc.IsObject()) return;
    for (auto& m : doc.GetObject()) {
        std::string key(m.name.GetString(), m.name.GetStringLength());
        const rapidjson::Value& v = m.value;
        // The order matters, as an int also counts as a number: 5 is kept as int, while 5.0 and
        // 5000000000 become double. Null, arrays and nested objects are skipped.
        if (v.IsBool())
            _values[key] = v.GetBool();
        else if (v.IsInt())
            _values[key] = v.GetInt();
        else if (v.IsNumber() && std::isfinite(v.GetDouble()))  // a literal past a double's range reads as missing
            _values[key] = v.GetDouble();
        else if (v.IsString())
            _values[key] = std::string(v.GetString(), v.GetStringLength());
    }
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    std::lock_guard<std::mutex> guard(_lock);
    auto it = _values.find(key);
    if (it == _values.end() || !std::holds_alternative<bool>(it->second)) return defaultValue;
    return std::get<bool>(it->second);
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    std::lock_guard<std::mutex> guard(_lock);
    auto it = _values.find(key);
    // A stored double is not converted: 3.0 set through setFloatForKey gives the default here.
    if (it == _values.end() || !std::holds_alternative<int>(it->second)) return defaultValue;
    return std::get<int>(it->second);
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    std::lock_guard<std::mutex> guard(_lock);
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (std::holds_alternative<double>(it->second)) return static_cast<float>(std::get<double>(it->second));
    // Whole numbers load as int, so a 5 in the file must be accepted as a float too.
    if (std::holds_alternative<int>(it->second)) return static_cast<float>(std::get<int>(it->second));
    return defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard<std::mutex> guard(_lock);
    auto it = _values.find(key);
    if (it == _values.end() || !std::holds_alternative<std::string>(it->second)) return defaultValue;
    return std::get<std::string>(it->second);
}

void UserDefault::set(const std::string& key, Value value) {
    std::lock_guard<std::mutex> guard(_lock);
    // Replaces the old value even when its type differs.
    _values[key] = std::move(value);
    _dirty = true;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { set(key, value); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { set(key, value); }
// A double holds each finite float exactly, so getFloatForKey casts back to the same value.
void UserDefault::setFloatForKey(const std::string& key, float value) { set(key, static_cast<double>(value)); }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) { set(key, value); }

void UserDefault::flush() {
    std::lock_guard<std::mutex> guard(_lock);
    save();
}

void UserDefault::save() {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writer.StartObject();
    for (const auto& [key, value] : _values) {
        // Lengths are passed for keys and strings, so zero bytes inside them are kept; load reads
        // them by length too.
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        if (std::holds_alternative<bool>(value))
            writer.Bool(std::get<bool>(value));
        else if (std::holds_alternative<int>(value))
            writer.Int(std::get<int>(value));
        else if (std::holds_alternative<double>(value)) {
            // JSON has no NaN or infinity: such a value is stored as null and reads back as its default.
            double d = std::get<double>(value);
            if (std::isfinite(d))
                writer.Double(d);
            else
                writer.Null();
        } else {
            const std::string& s = std::get<std::string>(value);
            writer.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
        }
    }
    writer.EndObject();
    // SaveWriter copies the bytes, so the buffer may go when this returns. The file is written
    // later, and _dirty only means that the map has changes not yet handed over.
    SaveWriter::getInstance()->save(_filePath, out.GetString(), out.GetSize());
    _dirty = false;
}

}  // namespace eng
