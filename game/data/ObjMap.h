// The entries of an Obj map: a flat list of (key, child) pairs, with a hash index once it holds more than a
// few entries. Entry order is arbitrary and changes on erase; inserting may move entries (iterators go stale).
// Holds the children's pointers only: Obj does the counting. One thread at a time, like its Obj.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/ObjPool.h"

class Obj;

class ObjMap {
public:
    struct Entry {
        Entry(std::string&& key, Obj* value) : first(std::move(key)), second(value) {}
        Entry(std::string_view key, Obj* value) : first(key), second(value) {}
        std::string first;
        Obj* second;
    };
    using iterator = Entry*;
    using const_iterator = const Entry*;

    ObjMap() = default;
    ObjMap(const ObjMap&) = delete;
    ObjMap& operator=(const ObjMap&) = delete;

    iterator begin() { return _entries.data(); }
    iterator end() { return _entries.data() + _entries.size(); }
    const_iterator begin() const { return _entries.data(); }
    const_iterator end() const { return _entries.data() + _entries.size(); }
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }

    iterator find(const std::string& key);
    const_iterator find(const std::string& key) const;
    // Adds (key, value) unless the key is there; returns the entry under the key and whether it is new.
    std::pair<iterator, bool> try_emplace(std::string&& key, Obj* value);
    // The same, with the key's text built in the entry itself.
    std::pair<iterator, bool> try_emplace(std::string_view key, Obj* value);
    std::pair<iterator, bool> try_emplace(const char* key, Obj* value) {
        return try_emplace(std::string_view(key), value);
    }
    // Adds (key, value) for a key the caller knows is not there, without looking for it.
    void appendNew(std::string_view key, Obj* value);
    void erase(iterator at);
    void reserve(size_t n) { _entries.reserve(n); }
    void clear();
    void swap(ObjMap& other);

private:
    int lookup(std::string_view key) const;
    template <typename Key>
    std::pair<iterator, bool> emplace(Key&& key, Obj* value);
    template <typename Key>
    void append(Key&& key, Obj* value);
    void rebuildIndex();

    std::vector<Entry, ObjPool::StorageAllocator<Entry>> _entries;
    // Open addressing over entry positions (-1 = free slot); absent while the map is small.
    std::unique_ptr<std::vector<int32_t>> _index;
};
