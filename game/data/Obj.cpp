/*
 * Implements a tree of JSON-like values: a kind tag says whether a node's number (kept as a
 * double), its text, or its list or map of children counts. Containers own one reference per
 * child, and the adding, replacing, removing and clearing methods keep that balance. Text comes in
 * through loadFrom, parseText and parseInPlace, where TextBuilder stacks finished values until
 * their container closes; it goes out through writeCompact and writeChildren. Ready-made rapidjson
 * values come in by parseJson and leave by write. Getters answer a wrong kind or a missing child
 * with a default, whereas valid throws.
 */
#include "data/Obj.h"

#include <rapidjson/reader.h>
#include <rapidjson/writer.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "data/entry.h"
#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"

namespace {

// Shared empties let getters return a reference even when there is no text or container to refer
// to.
const std::string kEmpty;
const Obj::List kNoList;
const ObjMap kNoMap;

// Saturating conversions: a huge or NaN number never reaches an undefined cast.
long long toInt64(double d) {
    if (std::isnan(d)) return 0;
    // 2^63 - 1 has no double of its own, so this literal is 2^63, the first value the cast cannot
    // take. The largest double below it, 9223372036854774784, still converts exactly.
    if (d >= 9223372036854775807.0) return std::numeric_limits<long long>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
}

int toInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

// A bare name such as "a.dat" lands in the writable directory; a path with any slash is used as
// given. saveTo and loadFrom both resolve through here, so the same name finds the same file.
std::string fileRulePath(const std::string& path) {
    if (path.find('/') != std::string::npos) return path;
    return eng::FileUtils::getInstance()->getWritablePath() + path;
}

}  // namespace

Obj::Obj() = default;

Obj::Obj(ObjType kind) : _kind(kind) {}

Obj::Obj(int value) : _kind(Int), _number(value) {}

// Whole numbers share the double field, so they are exact up to 2^53 in size; 9007199254740993 is
// held as 9007199254740992.
Obj::Obj(long long value) : _kind(Int64), _number(static_cast<double>(value)) {}

Obj::Obj(double value) : _kind(Double), _number(value) {}

Obj::Obj(const std::string& value) : _kind(String), _text(value) {}

Obj::Obj(std::string&& value) : _kind(String), _text(std::move(value)) {}

// A deep copy: copyTo calls this constructor again for the children, so the two trees share no
// nodes. The source must not be null.
Obj::Obj(Obj* source) { source->copyTo(*this); }

Obj::Obj(rapidjson::Value& json) { parseMsgPack(json); }

Obj::~Obj() { clear(); }

// Reading a value without containers does not create them; it sees the shared empty list.
const Obj::List& Obj::list() const { return _children ? _children->list : kNoList; }

const ObjMap& Obj::map() const { return _children ? _children->map : kNoMap; }

Obj* Obj::create(ObjType kind) { return eng::autoreleased(new Obj(kind)); }

// Changes the tag alone. Number, text and children stay as they were, and come back into view if
// the kind is set back.
Obj* Obj::setObjType(ObjType kind) {
    _kind = kind;
    return this;
}

// Returns this so that a check can be chained. The message gives the wanted kind, then the actual
// one in brackets. What is thrown is a std::string, which a handler for std::exception does not
// catch.
Obj* Obj::valid(ObjType kind) {
    if (_kind == kind) return this;
    char text[64];
    std::snprintf(text, sizeof text, "Type need %d[%d]", static_cast<int>(kind), static_cast<int>(_kind));
    throw std::string(text);
}

// Counts the container that matches the kind, so a string has size 0, and so has a value whose
// children were added under another kind.
int Obj::size() const {
    if (_kind == Map) return static_cast<int>(map().size());
    if (_kind == Array) return static_cast<int>(list().size());
    return 0;
}

// The comparison relies on the enum placing the number kinds after String. A text is not parsed,
// so "12" gives 0; fractions are cut toward zero, 2.9 to 2 and -2.9 to -2.
int Obj::getInt() const { return _kind > String ? toInt(_number) : 0; }

long long Obj::getInt64() const { return _kind > String ? toInt64(_number) : 0; }

double Obj::getDouble() const { return _kind > String ? _number : 0; }

// Unlike getStringRef, this also formats numbers: a whole number as plain digits, a Double with
// six decimals, so 0.5 gives "0.500000".
std::string Obj::getString() const {
    switch (_kind) {
        case String:
            return _text;
        case Int:
        case Int64:
            return std::to_string(toInt64(_number));
        case Double:
            return std::to_string(_number);
        default:
            return "";
    }
}

// The reference points into this value, so it must not be used after the value is freed.
const std::string& Obj::getStringRef() const { return _kind == String ? _text : kEmpty; }

const char* Obj::getChar() const { return getStringRef().c_str(); }

Obj* Obj::at(int index) const {
    const List& elements = list();
    if (index < 0 || index >= static_cast<int>(elements.size())) return nullptr;
    return elements[index];
}

int Obj::getInt(int index) const {
    Obj* child = at(index);
    return child ? child->getInt() : 0;
}

long long Obj::getInt64(int index) const {
    Obj* child = at(index);
    return child ? child->getInt64() : 0;
}

double Obj::getDouble(int index) const {
    Obj* child = at(index);
    return child ? child->getDouble() : 0;
}

std::string Obj::getString(int index) const {
    Obj* child = at(index);
    return child ? child->getString() : "";
}

const std::string& Obj::getStringRef(int index) const {
    Obj* child = at(index);
    return child ? child->getStringRef() : kEmpty;
}

const char* Obj::getChar(int index) const { return getStringRef(index).c_str(); }

// The container takes its own reference and the caller keeps theirs. A null child is ignored, and
// the kind is neither checked nor changed.
Obj* Obj::add(Obj* child) {
    if (!child) return this;
    child->retain();
    children().list.push_back(child);
    return this;
}

// New children are born with one reference, which becomes the container's.
Obj* Obj::add(int value) {
    children().list.push_back(new Obj(value));
    return this;
}

Obj* Obj::add(long long value) {
    children().list.push_back(new Obj(value));
    return this;
}

Obj* Obj::add(double value) {
    children().list.push_back(new Obj(value));
    return this;
}

Obj* Obj::add(const std::string& value) {
    children().list.push_back(new Obj(value));
    return this;
}

Obj* Obj::remove(int index) {
    Obj* child = at(index);
    if (!child) return nullptr;
    // The extra reference is handed to the autorelease pool, so the result outlives the release of
    // the container's reference below. A caller that wants to keep the child must retain it.
    child->retain();
    child->autorelease();
    _children->list.erase(_children->list.begin() + index);
    child->release();
    return child;
}

Obj* Obj::at(const std::string& key) const {
    auto it = map().find(key);
    return it == map().end() ? nullptr : it->second;
}

bool Obj::contain(const std::string& key) const { return map().find(key) != map().end(); }

// The fallback covers a child that is not a number as well as a missing key: a stored "5" gives
// the fallback, not 5 or 0.
int Obj::getInt(const std::string& key, int fallback) const {
    Obj* child = at(key);
    return child && child->_kind > String ? child->getInt() : fallback;
}

long long Obj::getInt64(const std::string& key, long long fallback) const {
    Obj* child = at(key);
    return child && child->_kind > String ? child->getInt64() : fallback;
}

double Obj::getDouble(const std::string& key, double fallback) const {
    Obj* child = at(key);
    return child && child->_kind > String ? child->getDouble() : fallback;
}

// Here the fallback stands for a missing key alone; a Null or a container under the key gives an
// empty string.
std::string Obj::getString(const std::string& key, const std::string& fallback) const {
    Obj* child = at(key);
    return child ? child->getString() : fallback;
}

// Numbers are not formatted here, since the pointer must refer to text the child itself holds;
// anything but a String gives the fallback pointer.
const char* Obj::getChar(const std::string& key, const char* fallback) const {
    Obj* child = at(key);
    return child && child->_kind == String ? child->_text.c_str() : fallback;
}

Obj* Obj::add(std::string key, Obj* child) {
    if (!child) return this;
    // Retained before put, which may release the old entry. Adding a child again under its own key
    // takes its count from 1 to 2 and back to 1; the other order could free it midway.
    child->retain();
    put(std::move(key), child);
    return this;
}

Obj* Obj::add(const std::string& key, int value) { return put(std::string(key), new Obj(value)); }

Obj* Obj::add(const std::string& key, long long value) { return put(std::string(key), new Obj(value)); }

Obj* Obj::add(const std::string& key, double value) { return put(std::string(key), new Obj(value)); }

Obj* Obj::add(const std::string& key, const std::string& value) { return put(std::string(key), new Obj(value)); }

// Takes over one reference to the child from the caller. An existing key is left untouched by
// try_emplace, and replace then swaps the child in.
Obj* Obj::put(std::string&& key, Obj* child) {
    return replace(children().map.try_emplace(std::move(key), child), child);
}

Obj* Obj::put(std::string_view key, Obj* child) { return replace(children().map.try_emplace(key, child), child); }

namespace {

// Compares every pair, which suits the short key lists putAll sends here; none or one key counts
// as distinct.
bool distinct(const std::string_view* keys, size_t count) {
    for (size_t i = 1; i < count; ++i)
        for (size_t j = 0; j < i; ++j)
            if (keys[i] == keys[j]) return false;
    return true;
}

}  // namespace

// Takes over one reference to each value. The caller must not release them afterwards.
void Obj::putAll(const std::string_view* keys, Obj* const* values, size_t count) {
    ObjMap& entries = children().map;
    // appendNew skips the lookup, so it needs an empty map and keys that differ. With a repeated
    // key, as in {"a":1,"a":2}, the slower loop runs instead: the second put releases 1 and leaves
    // 2.
    if (entries.empty() && count <= kFewKeys && distinct(keys, count)) {
        for (size_t i = 0; i < count; ++i) entries.appendNew(keys[i], values[i]);
        return;
    }
    for (size_t i = 0; i < count; ++i) put(keys[i], values[i]);
}

Obj* Obj::replace(std::pair<ObjMap::iterator, bool> entry, Obj* child) {
    // A false flag means that the key was already there and the map still holds the old child.
    if (!entry.second) {
        Obj* old = entry.first->second;
        // The new child is in place before the old one is released, so the map never points at a
        // freed value.
        entry.first->second = child;
        old->release();
    }
    return this;
}

Obj* Obj::remove(const std::string& key) {
    // Uses _children directly, as a removal from a value without containers has nothing to look
    // up.
    if (!_children) return nullptr;
    ObjMap& entries = _children->map;
    auto it = entries.find(key);
    if (it == entries.end()) return nullptr;
    Obj* child = it->second;
    child->retain();
    child->autorelease();
    entries.erase(it);
    child->release();
    return child;
}

// Detached first, so a child's teardown never sees half-released containers.
void Obj::clear() {
    // Drops the children only: kind, number and text stay, so a cleared Map is an empty Map.
    Children* held = _children;
    if (!held) return;
    _children = nullptr;
    ObjPool::ReleaseBatch batch;
    for (auto& entry : held->map) entry.second->release();
    for (Obj* child : held->list) child->release();
    delete held;
}

// Does not clear the target first: array elements are appended to those it has, and map entries
// replace those with the same key.
void Obj::copyTo(Obj& target) const {
    target._kind = _kind;
    target._number = 0;
    switch (_kind) {
        case Array: {
            List& elements = target.children().list;
            elements.reserve(elements.size() + list().size());
            for (Obj* child : list()) elements.push_back(new Obj(child));
            break;
        }
        case Map:
            for (const auto& entry : map()) target.put(std::string(entry.first), new Obj(entry.second));
            break;
        case String:
            target._text = _text;
            break;
        case Int:
        case Double:
        case Int64:
            target._number = _number;
            break;
        default:
            break;
    }
}

// Children are shared with the other value, not copied. In a Map the other's entry wins for a key
// both have; any other kind appends the other's list.
void Obj::merge(Obj* other) {
    if (!other) return;
    if (_kind == Map) {
        for (const auto& entry : other->map()) add(entry.first, entry.second);
    } else {
        // Appending to the list being walked could move its storage, so the walk uses a copy:
        // [1,2] merged with itself ends as [1,2,1,2].
        List elements = other->list();  // a value may merge itself
        for (Obj* child : elements) add(child);
    }
}

Obj* Obj::minusOne() {
    dropReference();
    return this;
}

// The target must already be an object or array matching this value's kind, or nothing is written.
void Obj::write(rapidjson::Value& target, rapidjson::Document& document) const {
    auto& alloc = document.GetAllocator();
    // Returns false for a child that has no JSON form here. Skipping it closes the gap in an
    // array: 1, Null, 2 becomes [1,2], so later elements move down.
    auto convert = [&](const Obj* child, rapidjson::Value& out) {
        switch (child->_kind) {
            case String:
                // Passing the allocator makes the document copy the text, so it does not depend on
                // this tree staying alive.
                out.SetString(child->_text.data(), static_cast<rapidjson::SizeType>(child->_text.size()), alloc);
                return true;
            case Int:
                out.SetInt(child->getInt());
                return true;
            // JSON has no NaN or infinity: such a number is left out like a Null.
            case Double:
                if (!std::isfinite(child->_number)) return false;
                out.SetDouble(child->_number);
                return true;
            case Int64:
                out.SetInt64(child->getInt64());
                return true;
            case Array:
                // The type is set before the recursion, because write does nothing to a target of
                // the wrong type.
                out.SetArray();
                child->write(out, document);
                return true;
            case Map:
                out.SetObject();
                child->write(out, document);
                return true;
            default:
                return false;
        }
    };
    if (_kind == Map && target.IsObject()) {
        for (const auto& entry : map()) {
            rapidjson::Value value;
            if (!convert(entry.second, value)) continue;
            rapidjson::Value key(entry.first.data(), static_cast<rapidjson::SizeType>(entry.first.size()), alloc);
            target.AddMember(key, value, alloc);
        }
    } else if (_kind == Array && target.IsArray()) {
        target.Reserve(static_cast<rapidjson::SizeType>(list().size()), alloc);
        for (const Obj* child : list()) {
            rapidjson::Value value;
            if (convert(child, value)) target.PushBack(value, alloc);
        }
    }
}

std::string Obj::toString() const {
    rapidjson::StringBuffer text;
    writeCompact(text);
    return std::string(text.GetString(), text.GetSize());
}

// The caller owns the block and releases it with free. It has no terminating zero, so the length
// is needed to read it.
char* Obj::toByteArray(int& length) const {
    rapidjson::StringBuffer text;
    writeCompact(text);
    length = static_cast<int>(text.GetSize());
    // Asks for at least one byte, since malloc(0) may return null and would look like a failed
    // allocation.
    char* bytes = static_cast<char*>(std::malloc(text.GetSize() > 0 ? text.GetSize() : 1));
    if (!bytes) std::abort();
    std::memcpy(bytes, text.GetString(), text.GetSize());
    return bytes;
}

// The same text as building a document with `write` and serialising it, without the document in between.
void Obj::writeCompact(rapidjson::StringBuffer& text) const {
    // The outermost text is always a container: a value that is neither Map nor Array, such as the
    // number 5, is written as [].
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    if (_kind == Map) {
        writer.StartObject();
        writeChildren(writer);
        writer.EndObject();
    } else {
        writer.StartArray();
        if (_kind == Array) writeChildren(writer);
        writer.EndArray();
    }
}

namespace {

// Asked before the key goes out, because the writer streams and cannot take back a key whose value
// turns out to have no JSON form. Must accept the same kinds as the switch in writeChildren.
bool writable(const Obj* child) {
    switch (child->getObjType()) {
        case Obj::String:
        case Obj::Int:
        case Obj::Int64:
        case Obj::Array:
        case Obj::Map:
            return true;
        case Obj::Double:
            return std::isfinite(child->getDouble());
        default:
            return false;
    }
}

}  // namespace

// Writes the contents without the brackets; the caller opens and closes the container, here for
// nested ones and in writeCompact for the root.
void Obj::writeChildren(rapidjson::Writer<rapidjson::StringBuffer>& writer) const {
    auto value = [&writer](const Obj* child) {
        switch (child->_kind) {
            case String:
                writer.String(child->_text.data(), static_cast<rapidjson::SizeType>(child->_text.size()));
                break;
            case Int:
                writer.Int(child->getInt());
                break;
            case Double:
                // The writer puts 3 as 3.0, so the text still tells a Double from a whole number.
                writer.Double(child->_number);
                break;
            case Int64: {
                // The same digits either way; the 32-bit writer is the quicker.
                const long long whole = child->getInt64();
                if (whole >= INT_MIN && whole <= INT_MAX)
                    writer.Int(static_cast<int>(whole));
                else
                    writer.Int64(whole);
                break;
            }
            case Array:
                writer.StartArray();
                child->writeChildren(writer);
                writer.EndArray();
                break;
            case Map:
                writer.StartObject();
                child->writeChildren(writer);
                writer.EndObject();
                break;
            default:
                break;
        }
    };
    if (_kind == Map) {
        for (const auto& entry : map()) {
            if (!writable(entry.second)) continue;
            writer.Key(entry.first.data(), static_cast<rapidjson::SizeType>(entry.first.size()));
            value(entry.second);
        }
    } else if (_kind == Array) {
        for (const Obj* child : list())
            if (writable(child)) value(child);
    }
}

void Obj::saveTo(const std::string& path, const std::string& key) const {
    int length = 0;
    char* bytes = toByteArray(length);
    // Works on the bytes in place and keeps their length. Loading needs the same key; an empty key
    // leaves the text plain.
    if (!key.empty()) entry::xorEncrypt(reinterpret_cast<unsigned char*>(bytes), length, key);
    eng::SaveWriter::getInstance()->save(fileRulePath(path), bytes, static_cast<size_t>(length));
    std::free(bytes);
}

void Obj::loadFrom(const std::string& path, const std::string& key) {
    // Happens before the file is read, so a missing file or unreadable text also leaves the value
    // without its old children.
    clear();
    char* bytes = nullptr;
    int length = entry::readFile(fileRulePath(path), bytes);
    if (length < 1) {
        std::free(bytes);
        return;
    }
    if (!key.empty()) entry::xorDecrypt(reinterpret_cast<unsigned char*>(bytes), length, key);
    parseText(bytes, length);
    std::free(bytes);
}

void Obj::loadFrom(const char* data, int length) {
    clear();
    // The data needs no terminating zero, as parseText makes its own terminated copy.
    if (data && length > 0) parseText(data, length);
}

// Builds values straight from the reader's events: finished values wait on one stack until their container
// ends and takes them all at once, at their exact count. Nesting past kMaxDepth stops the reader, so its
// recursion stays bounded.
struct Obj::TextBuilder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TextBuilder> {
    explicit TextBuilder(rapidjson::InsituStringStream& text) : stream(&text) {
        values.reserve(64);
        keys.reserve(64);
    }
    rapidjson::InsituStringStream* stream;
    // Values not yet in a container, each with one reference owned by this stack.
    std::vector<Obj*> values;
    // Views into the text parsed in place, which outlives the builder.
    std::vector<std::string_view> keys;
    // Containers currently open.
    int depth = 0;

    // Releases what no container took: the unfinished values after an error, or the root once
    // parseInPlace has emptied it.
    ~TextBuilder() {
        for (Obj* value : values) value->release();
    }
    // Counts every value made during the parse, containers included, and never goes down.
    int made = 0;
    bool push(Obj* value) {
        // Stored before the limit is tested, so the value that exceeds it is still released by the
        // destructor. Returning false stops the reader with an error.
        values.push_back(value);
        return ++made <= kMaxValues;
    }
    bool number(ObjType kind, double value) {
        Obj* v = new Obj(kind);
        v->_number = value;
        return push(v);
    }
    bool Null() { return push(new Obj(Obj::Null)); }
    // Truth values are not kept: true and false both become Null.
    bool Bool(bool) { return Null(); }
    // Every whole number in a text becomes Int64, however small, so a saved Int comes back as
    // Int64.
    bool Int(int value) { return number(Obj::Int64, value); }
    bool Uint(unsigned value) { return number(Obj::Int64, value); }
    bool Int64(int64_t value) { return number(Obj::Int64, static_cast<double>(value)); }
    // Values above the signed range survive only as a double: 18446744073709551615 is held as
    // 2^64, and getInt64 then gives the largest long long.
    bool Uint64(uint64_t value) { return number(Obj::Int64, static_cast<double>(value)); }
    // The reader's own reading of a fraction or an exponent may be off in the last place, so the literal is read
    // again exactly; a whole number past 64 bits comes here too. The reader reads a number on its own copy of the
    // stream, which therefore stands at the literal's start (without that copy it would stand just past its end).
    bool Double(double) {
        const char* start = stream->src_;
        const char* end = start;
        // In {"a":1.5} the stream stands at the 1 with a colon before it, so the end moves forward
        // to the brace. Standing at the brace instead, it would find the 5 before it and walk back
        // to the 1.
        if (start > stream->head_ && inNumber(start[-1]))
            while (start > stream->head_ && inNumber(start[-1])) --start;
        else
            while (inNumber(*end)) ++end;
        entry::JsonNumber read;
        if (!entry::readJsonNumber(start, static_cast<size_t>(end - start), read)) return false;
        if (read.kind == entry::JsonNumber::Real) return number(Obj::Double, read.d);
        return number(Obj::Int64, read.kind == entry::JsonNumber::Signed ? static_cast<double>(read.i)
                                                                         : static_cast<double>(read.u));
    }
    // A zero byte is not part of a number, so the forward scan ends at the text's terminator at
    // the latest.
    static bool inNumber(char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
    }
    // A text keeps what comes before its first zero byte; a key keeps every byte.
    bool String(const char* text, rapidjson::SizeType length, bool) {
        Obj* value = new Obj(Obj::String);
        value->_text.assign(text, strnlen(text, length));
        return push(value);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        keys.emplace_back(text, length);
        return true;
    }
    bool StartObject() { return ++depth <= kMaxDepth; }
    bool StartArray() { return ++depth <= kMaxDepth; }
    // Inner containers have already shrunk to one value each, so the last `count` values and keys
    // are this object's. For {"a":1,"b":[2,3]} the stack is 1,2,3 when the array ends; it takes
    // two and leaves 1,list, and the object then takes both.
    bool EndObject(rapidjson::SizeType count) {
        --depth;
        Obj* map = new Obj(Obj::Map);
        size_t first = values.size() - count;
        size_t firstKey = keys.size() - count;
        if (count > 0) {
            map->children().map.reserve(count);
            map->putAll(keys.data() + firstKey, values.data() + first, count);
        }
        // The map owns the references now, so the stack forgets the pointers without releasing
        // them.
        values.resize(first);
        keys.resize(firstKey);
        return push(map);
    }
    bool EndArray(rapidjson::SizeType count) {
        --depth;
        Obj* list = new Obj(Obj::Array);
        size_t first = values.size() - count;
        // The list takes over the references along with the pointers; the resize below only drops
        // the stack's copies.
        if (count > 0) list->children().list.assign(values.begin() + first, values.end());
        values.resize(first);
        return push(list);
    }
};

bool Obj::parseText(const char* data, int length) {
    // The reader decodes strings inside the text and so overwrites it; the caller's data stays
    // untouched because it works on this copy.
    std::unique_ptr<char[]> text(new char[static_cast<size_t>(length) + 1]);
    std::memcpy(text.get(), data, static_cast<size_t>(length));
    text[static_cast<size_t>(length)] = '\0';  // the reader stops at the first zero byte
    return parseInPlace(text.get());
}

bool Obj::parseInPlace(char* text) {
    // Declared before the builder and so destroyed after it, when the builder has released its
    // leftovers.
    ObjPool::ArenaScope packed;
    rapidjson::InsituStringStream stream(text);
    TextBuilder builder(stream);
    rapidjson::Reader reader;
    // In place: texts are decoded inside the text, not gathered on the reader's stack first. Whole numbers are
    // the reader's, which reads them exactly; fractions and exponents are read again from their literal.
    if (reader.Parse<rapidjson::kParseInsituFlag>(stream, builder).IsError() || builder.values.size() != 1)
        return false;
    Obj* root = builder.values.back();
    _number = 0;
    // Set before the switch, because merge decides by this kind whether to join maps or append
    // lists.
    _kind = root->_kind;
    switch (_kind) {
        case Map:
        case Array:
            // Children already here stay beside the new ones.
            if (_children)
                merge(root);
            else
                std::swap(_children, root->_children);
            break;
        case String:
            _text = std::move(root->_text);
            break;
        case Null:
            break;
        default:
            _number = root->_number;
            break;
    }
    return true;
}

// Takes an already parsed rapidjson value and walks it from depth 0; children already here are
// kept and added to.
void Obj::parseMsgPack(rapidjson::Value& json) {
    ObjPool::ArenaScope packed;
    _number = 0;
    parseJson(json, 0);
}

void Obj::parseJson(const rapidjson::Value& json, int depth) {
    switch (json.GetType()) {
        case rapidjson::kObjectType: {
            _kind = Map;
            // A container at the depth limit keeps its kind but stays empty, and the rest of the
            // tree is still read. The text reader instead rejects the whole text when nested too
            // deep.
            if (depth >= kMaxDepth) return;
            ObjMap& entries = children().map;
            entries.reserve(entries.size() + json.MemberCount());
            for (const auto& member : json.GetObject()) {
                Obj* child = new Obj(Null);
                child->parseJson(member.value, depth + 1);
                // put takes over the new child's reference; when a name repeats, the later member
                // replaces the earlier.
                put(std::string(member.name.GetString(), member.name.GetStringLength()), child);
            }
            return;
        }
        case rapidjson::kArrayType: {
            _kind = Array;
            if (depth >= kMaxDepth) return;
            List& elements = children().list;
            elements.reserve(elements.size() + json.Size());
            for (const auto& element : json.GetArray()) {
                Obj* child = new Obj(Null);
                child->parseJson(element, depth + 1);
                elements.push_back(child);
            }
            return;
        }
        case rapidjson::kStringType:
            _kind = String;
            _text.assign(json.GetString());  // up to the first zero byte
            return;
        case rapidjson::kNumberType:
            // Tests how the number is stored, not whether it has a fraction, so 2.0 stays a
            // Double.
            if (json.IsDouble()) {
                _kind = Double;
                _number = json.GetDouble();
            } else {
                _kind = Int64;
                // A whole number that fails this test lies above the signed 64-bit range, such as
                // 9223372036854775808, and has to be read as unsigned.
                if (json.IsInt64())
                    _number = static_cast<double>(json.GetInt64());
                else
                    _number = static_cast<double>(json.GetUint64());
            }
            return;
        // True and false end here along with null, as in the text reader.
        default:
            _kind = Null;
            return;
    }
}

// Builds a readable dump, not JSON: texts are not escaped and Nulls are shown. The prefix goes in
// front of the value, while the indent only shifts the lines of a container.
std::string Obj::getDescription(const std::string& prefix, const std::string& indent) const {
    char number[64];
    switch (_kind) {
        case Int:
        case Int64:
            std::snprintf(number, sizeof number, "%lld\n", toInt64(_number));
            return prefix + number;
        case Double:
            return prefix + std::to_string(_number) + "\n";
        case String:
            return prefix + "\"" + _text + "\"\n";
        case Array: {
            std::string inner = prefix + indent;
            std::string text = "\n" + inner + " [\n";
            // Elements start their own line, so the whole indentation travels in the prefix.
            for (const Obj* child : list()) text += child->getDescription(inner + "  ", "");
            return text + inner + " ]\n";
        }
        case Map: {
            std::string inner = prefix + indent;
            std::string text = "\n" + inner + " {\n";
            // The key has already begun the line, so the child gets an empty prefix and the
            // indentation separately, for use if it is a container. A map with a = 1 gives the
            // line "  a: 1" between its braces.
            for (const auto& entry : map())
                text += inner + "  " + entry.first + ": " + entry.second->getDescription("", inner + "  ");
            return text + inner + " }\n";
        }
        default:
            return prefix + "Null\n";
    }
}
