/*
 * Keeps entries in a flat vector and finds a key by scanning it, or from nine entries on by
 * probing a hash table of positions in that vector. Insertion through try_emplace looks the key up
 * first, while appendNew goes straight to the shared append step. The table stores positions, not
 * pointers, so it survives reallocation of the entries but must be rebuilt when erase moves one.
 */
#include "data/ObjMap.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace {

// Below this many entries a linear scan beats hashing.
constexpr size_t kIndexFrom = 9;

size_t hashOf(std::string_view key) { return std::hash<std::string_view>()(key); }

// Keys of one map mostly differ in length or in their first byte: both are looked at before the bytes are.
bool sameKey(const std::string& a, std::string_view b) {
    // The empty test comes first because b[0] must not be read from an empty view.
    return a.size() == b.size() && (b.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), b.size()) == 0));
}

}  // namespace

int ObjMap::lookup(std::string_view key) const {
    if (!_index) {
        for (size_t i = 0; i < _entries.size(); ++i)
            if (sameKey(_entries[i].first, key)) return static_cast<int>(i);
        return -1;
    }
    const std::vector<int32_t>& slots = *_index;
    size_t mask = slots.size() - 1;
    // Ends because at least half the slots stay free, so a probe for an absent key meets a -1.
    for (size_t s = hashOf(key) & mask;; s = (s + 1) & mask) {
        int32_t at = slots[s];
        if (at < 0) return -1;
        if (sameKey(_entries[at].first, key)) return at;
    }
}

ObjMap::iterator ObjMap::find(const std::string& key) {
    int at = lookup(key);
    return at < 0 ? end() : begin() + at;
}

ObjMap::const_iterator ObjMap::find(const std::string& key) const {
    int at = lookup(key);
    return at < 0 ? end() : begin() + at;
}

std::pair<ObjMap::iterator, bool> ObjMap::try_emplace(std::string&& key, Obj* value) {
    return emplace(std::move(key), value);
}

std::pair<ObjMap::iterator, bool> ObjMap::try_emplace(std::string_view key, Obj* value) { return emplace(key, value); }

template <typename Key>
std::pair<ObjMap::iterator, bool> ObjMap::emplace(Key&& key, Obj* value) {
    int at = lookup(key);
    if (at >= 0) return {begin() + at, false};
    append(std::forward<Key>(key), value);
    return {end() - 1, true};
}

template <typename Key>
void ObjMap::append(Key&& key, Obj* value) {
    // Hashed before the key may be moved into the entry, which would leave its text unspecified.
    size_t hash = _index || _entries.size() + 1 >= kIndexFrom ? hashOf(key) : 0;
    _entries.emplace_back(std::forward<Key>(key), value);
    // The table is kept at most half full: 64 slots serve up to 32 entries, and the 33rd rebuilds
    // it with 256.
    if (_index && _entries.size() * 2 <= _index->size()) {
        std::vector<int32_t>& slots = *_index;
        size_t mask = slots.size() - 1;
        size_t s = hash & mask;
        while (slots[s] >= 0) s = (s + 1) & mask;
        slots[s] = static_cast<int32_t>(_entries.size() - 1);
    } else if (_entries.size() >= kIndexFrom) {
        rebuildIndex();
    }
}

// A key already present would become a second entry, counted by size() but hidden from lookup
// behind the first.
void ObjMap::appendNew(std::string_view key, Obj* value) { append(key, value); }

void ObjMap::erase(iterator at) {
    if (at < begin() || at >= end()) return;
    // The last entry fills the gap, so nothing else shifts; the test avoids moving an entry onto
    // itself.
    if (at != end() - 1) *at = std::move(_entries.back());
    _entries.pop_back();
    if (_entries.size() < kIndexFrom)
        _index.reset();
    else
        rebuildIndex();
}

void ObjMap::clear() {
    _entries.clear();
    _index.reset();
}

void ObjMap::swap(ObjMap& other) {
    _entries.swap(other._entries);
    _index.swap(other._index);
}

void ObjMap::rebuildIndex() {
    // A power of two, so that `hash & mask` can replace a modulo; nine entries need 36 and get 64.
    size_t slots = 16;
    while (slots < _entries.size() * 4) slots *= 2;
    if (!_index) _index = std::make_unique<std::vector<int32_t>>();
    _index->assign(slots, -1);
    size_t mask = slots - 1;
    for (size_t i = 0; i < _entries.size(); ++i) {
        size_t s = hashOf(_entries[i].first) & mask;
        while ((*_index)[s] >= 0) s = (s + 1) & mask;
        (*_index)[s] = static_cast<int32_t>(i);
    }
}
