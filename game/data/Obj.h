// The dynamic value: a reference-counted tree of maps, arrays, texts and numbers, read and written as JSON
// through RapidJSON and as bytes through NvBuffer. Children are shared and counted; `create` and `remove`
// use the per-frame autorelease pool and belong on the main thread. No lock: one thread at a time per value.
#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <string_view>
#include <vector>

#include "data/ObjMap.h"
#include "data/ObjPool.h"
#include "eng/base/Ref.h"

class Obj : public eng::Ref {
public:
    // Fixed codes: they are also the type tags of the byte form.
    enum ObjType { Null = 0, Array = 1, Map = 2, String = 3, Int = 4, Double = 5, Int64 = 6 };
    // The elements of an Array; a parsed list's storage lies in the parse's arena beside its values.
    using List = std::vector<Obj*, ObjPool::StorageAllocator<Obj*>>;

    // Deepest nesting read: deeper JSON text is refused as damaged, the byte-form reader stops there, so
    // hostile input cannot exhaust the stack.
    static constexpr int kMaxDepth = 512;
    // Most values one JSON text may hold: a reply costs at most this many values of memory, whatever its bytes
    // inflate to or repeat.
    static constexpr int kMaxValues = 1 << 18;

    Obj();
    explicit Obj(ObjType kind);
    explicit Obj(int value);
    explicit Obj(long long value);
    explicit Obj(double value);
    explicit Obj(const std::string& value);
    explicit Obj(std::string&& value);
    // Deep copy of `source` (not null).
    explicit Obj(Obj* source);
    explicit Obj(rapidjson::Value& json);
    ~Obj() override;
    // Values live in fixed-size pooled blocks: large trees cost no malloc per value.
    static void* operator new(size_t size) { return ObjPool::allocate(size); }
    static void operator delete(void* block, size_t size) { ObjPool::release(block, size); }

    // A new empty value of that kind, already autoreleased.
    static Obj* create(ObjType kind);

    bool is(ObjType kind) const { return _kind == kind; }
    ObjType getObjType() const { return _kind; }
    // Changes only the tag; the other slots keep what they held.
    Obj* setObjType(ObjType kind);
    // This value when the kind matches; otherwise throws the text "Type need <expected>[<actual>]".
    Obj* valid(ObjType kind);
    int size() const;

    int getInt() const;
    long long getInt64() const;
    double getDouble() const;
    std::string getString() const;
    const std::string& getStringRef() const;
    const char* getChar() const;

    // Array access. Out of range: at gives null, numbers 0, texts the empty text.
    Obj* at(int index) const;
    int getInt(int index) const;
    long long getInt64(int index) const;
    double getDouble(int index) const;
    std::string getString(int index) const;
    const std::string& getStringRef(int index) const;
    const char* getChar(int index) const;
    Obj* add(Obj* child);
    Obj* add(int value);
    Obj* add(long long value);
    Obj* add(double value);
    Obj* add(const std::string& value);
    // The child taken out, alive until the end of the frame; null when out of range.
    Obj* remove(int index);
    List& getArray() { return children().list; }

    // Map access. Numbers come only from numeric children; a text "12" gives the fallback.
    Obj* at(const std::string& key) const;
    bool contain(const std::string& key) const;
    int getInt(const std::string& key, int fallback) const;
    long long getInt64(const std::string& key, long long fallback) const;
    double getDouble(const std::string& key, double fallback) const;
    std::string getString(const std::string& key, const std::string& fallback) const;
    const char* getChar(const std::string& key, const char* fallback) const;
    Obj* add(std::string key, Obj* child);
    Obj* add(const std::string& key, int value);
    Obj* add(const std::string& key, long long value);
    Obj* add(const std::string& key, double value);
    Obj* add(const std::string& key, const std::string& value);
    Obj* remove(const std::string& key);
    ObjMap& getMap() { return children().map; }

    // Empties both containers; kind, text and number stay.
    void clear();
    // Deep copy into `target`, appending to its list and overwriting its entries.
    void copyTo(Obj& target) const;
    // Shares the children of `other`: its entries into this map, or its elements onto this list.
    void merge(Obj* other);
    // Hands the creator's reference to the container that just retained this value.
    Obj* minusOne();

    // Writes the children into `target`, an object or array the caller made.
    void write(rapidjson::Value& target, rapidjson::Document& document) const;
    std::string toString() const;
    // Compact JSON in a malloc block without a terminating zero; the caller frees it.
    char* toByteArray(int& length) const;
    // JSON file in the writable folder when `path` has no "/"; scrambled when `key` is not empty. Written by the
    // save writer's thread; a later loadFrom of the same path waits for it.
    void saveTo(const std::string& path, const std::string& key) const;
    void loadFrom(const std::string& path, const std::string& key);
    void loadFrom(const char* data, int length);
    // Fills this value from parsed JSON; children already here stay.
    void parseMsgPack(rapidjson::Value& json);
    std::string getDescription(const std::string& prefix, const std::string& indent) const;

protected:
    // Fills this value from the JSON text at `text`, ended by a zero byte, overwriting the text as it goes; false
    // (and nothing changed) when the text is damaged, too deep or past the value budget. Children already in a
    // map or list stay beside the new ones.
    bool parseInPlace(char* text);
    // The same, for `length` bytes that stay untouched.
    bool parseText(const char* data, int length);
    // Appends the value's compact JSON, as toString writes it, to `text`.
    void writeCompact(rapidjson::StringBuffer& text) const;

private:
    friend class NvBuffer;  // builds children in place
    // The list and the map, kept out of line from the first use so numbers and texts stay small.
    struct Children {
        static void* operator new(size_t size) { return ObjPool::allocate(size); }
        static void operator delete(void* block, size_t size) { ObjPool::release(block, size); }
        List list;
        ObjMap map;
    };
    Children& children() {
        if (!_children) _children = new Children;
        return *_children;
    }
    const List& list() const;
    const ObjMap& map() const;
    struct TextBuilder;
    // Stores `child` under `key`, taking over one reference the caller holds.
    Obj* put(std::string&& key, Obj* child);
    Obj* put(std::string_view key, Obj* child);
    // Stores values[i] under keys[i] as put does one by one; into an empty map, up to kFewKeys keys that all
    // differ go in without a lookup each.
    static constexpr size_t kFewKeys = 8;
    void putAll(const std::string_view* keys, Obj* const* values, size_t count);
    // After a try_emplace of `child`: an entry that was there already takes `child` in place of its value.
    Obj* replace(std::pair<ObjMap::iterator, bool> entry, Obj* child);
    void parseJson(const rapidjson::Value& json, int depth);
    void writeChildren(rapidjson::Writer<rapidjson::StringBuffer>& writer) const;

    ObjType _kind = Map;  // first, so it fills the padding after the reference count
    double _number = 0;
    std::string _text;
    Children* _children = nullptr;
};
