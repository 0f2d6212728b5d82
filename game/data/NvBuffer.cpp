/*
 * Holds a growable block of bytes with one position that both reads and writes move, and turns Obj
 * trees into tagged bytes and back. Writing sizes the whole tree first, grows the block at most
 * once for it and then recurses through maps and lists; reading rebuilds the tree from the tags.
 * The sizing, writing and reading methods share one layout and must change together. A read past
 * the end sets an overrun flag instead of returning an error, so callers check it after reading.
 */
#include "data/NvBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/Obj.h"
#include "data/entry.h"

NvBuffer::NvBuffer(int size) {
    if (size <= 0) return;
    _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (!_data) std::abort();
    _capacity = size;
}

NvBuffer::NvBuffer(const std::string& path) {
    char* bytes = nullptr;
    int length = entry::readFile(path, bytes);
    setData(reinterpret_cast<unsigned char*>(bytes), length, false);
}

NvBuffer::NvBuffer(unsigned char* bytes, int size, bool copy) { setData(bytes, size, copy); }

NvBuffer::~NvBuffer() { std::free(_data); }

void NvBuffer::setData(unsigned char* bytes, int size, bool copy) {
    // Runs before the copy, so the bytes passed in must not lie in this buffer's own block.
    // Without copy the buffer takes ownership and later calls std::free, so the block must come
    // from malloc.
    freeBuffer();
    _overrun = false;
    if (size <= 0 || !bytes) {
        // A block handed over with no usable size is still owned here and would leak otherwise.
        if (!copy) std::free(bytes);
        return;
    }
    if (copy) {
        _data = static_cast<unsigned char*>(std::malloc(size));
        if (!_data) std::abort();
        std::memcpy(_data, bytes, size);
    } else {
        _data = bytes;
    }
    _capacity = size;
}

void NvBuffer::freeBuffer() {
    _position = 0;
    if (_capacity > 0) {
        std::free(_data);
        _data = nullptr;
        _capacity = 0;
    }
}

void NvBuffer::setPosition(int p) {
    _position = p > 0 ? p : 0;
    checkStorage(_position);
}

void NvBuffer::grow(long long need) {
    // Growing by a quarter keeps repeated small writes from copying each time: a full 5,120-byte
    // block that needs 5,122 becomes 6,400, while a need of 8,000 is met exactly. From capacity 0
    // the need decides.
    long long grown = static_cast<long long>(static_cast<float>(_capacity) * 1.25f);
    long long size = need > grown ? need : grown;
    if (size > INT32_MAX) std::abort();
    auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (!block) std::abort();
    // The whole old block moves, not only the bytes before the position: a reader may have moved back.
    if (_data && _capacity > 0) std::memcpy(block, _data, static_cast<size_t>(_capacity));
    std::free(_data);
    _data = block;
    _capacity = static_cast<int>(size);
}

bool NvBuffer::save(const std::string& path) const {
    // The position marks the end of what was written, so it must stand there when this is called;
    // spare capacity is not saved.
    return entry::writeFile(path, reinterpret_cast<const char*>(_data), _position);
}

bool NvBuffer::overrun() {
    _overrun = true;
    // Moving to the end leaves no bytes for later reads, and the constant false lets a failed
    // check return this call directly.
    _position = _capacity;
    return false;
}

double NvBuffer::getDouble() {
    auto bits = static_cast<uint64_t>(getInt64());
    double value;
    // Copying the bits avoids reading an integer object through a double pointer, which the
    // language does not define.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void NvBuffer::putBuff(const unsigned char* bytes, int length) {
    if (length < 0) length = 0;
    checkStorage(length + 2);
    putShort(length);
    if (length > 0) std::memcpy(takeWrite(length), bytes, static_cast<size_t>(length));
}

unsigned char* NvBuffer::getBuff(int& length) {
    int n = getShort();
    length = 0;
    // A negative length is one the form cannot hold (32768 bytes or more).
    if (n < 0 || !canRead(n)) {
        canRead(-1);
        return nullptr;
    }
    // The pointer leads into the block itself and holds only until the buffer grows or is freed.
    unsigned char* at = _data + _position;
    _position += n;
    length = n;
    return at;
}

void NvBuffer::putString(const std::string& text) {
    putBuff(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

std::string NvBuffer::getString() {
    int length = 0;
    unsigned char* at = getBuff(length);
    // A failed read and a stored empty string both come back empty; the overrun flag tells them
    // apart.
    if (!at) return std::string();
    return std::string(reinterpret_cast<const char*>(at), static_cast<size_t>(length));
}

bool NvBuffer::writeObj(Obj* value) {
    if (!value) return false;
    // Sizing first means a tree that does not fit the format writes nothing, not a partial object.
    // A map holding "a" with an Int takes 3 + 2 + 1 + 5 = 11 bytes: tag and count, key length,
    // key, then tag and value.
    long long size = byteSize(value);
    if (size < 0) return false;
    if (_position + size > _capacity) grow(_position + size);
    if (value->is(Obj::Map))
        writeMap(value);
    else
        writeArray(value);
    return true;
}

// As writeObj writes it: anything but a map or a list goes as an empty list, a tag and a count.
long long NvBuffer::byteSize(Obj* value) {
    if (!value) return 0;
    if (!value->is(Obj::Map) && !value->is(Obj::Array)) return 3;
    return childSize(value);
}

// As writeChild writes it.
long long NvBuffer::childSize(Obj* child) {
    switch (child->getObjType()) {
        case Obj::Map: {
            if (child->getMap().size() > static_cast<size_t>(kMaxCount)) return -1;
            long long size = 3;
            for (auto& entry : child->getMap()) {
                long long value = childSize(entry.second);
                // A -1 from a deeper level is passed up, since adding it to the sum would hide it.
                if (value < 0 || entry.first.size() > static_cast<size_t>(kMaxCount)) return -1;
                size += 2 + static_cast<long long>(entry.first.size()) + value;
            }
            return size;
        }
        case Obj::Array: {
            if (child->getArray().size() > static_cast<size_t>(kMaxCount)) return -1;
            long long size = 3;
            for (Obj* item : child->getArray()) {
                long long value = childSize(item);
                if (value < 0) return -1;
                size += value;
            }
            return size;
        }
        case Obj::String:
            if (child->getStringRef().size() > static_cast<size_t>(kMaxCount)) return -1;
            return 3 + static_cast<long long>(child->getStringRef().size());
        case Obj::Double:
        case Obj::Int64:
            return 9;
        case Obj::Int:
            return 5;
        default:
            // Other types are written as a bare tag.
            return 1;
    }
}

void NvBuffer::writeArray(Obj* value) {
    putChar(static_cast<char>(value->getObjType()));
    // Reached from writeObj with a scalar: its tag goes out with a zero count, which readObj takes
    // for an empty list.
    if (!value->is(Obj::Array)) {
        putShort(0);
        return;
    }
    Obj::List& list = value->getArray();
    putShort(static_cast<int>(list.size()));
    for (Obj* child : list) writeChild(child);
}

void NvBuffer::writeMap(Obj* value) {
    auto& map = value->getMap();
    putChar(Obj::Map);
    putShort(static_cast<int>(map.size()));
    for (auto& entry : map) {
        putString(entry.first);
        writeChild(entry.second);
    }
}

void NvBuffer::writeChild(Obj* child) {
    switch (child->getObjType()) {
        case Obj::Map:
            writeMap(child);
            return;
        case Obj::Array:
            writeArray(child);
            return;
        case Obj::String:
            putChar(Obj::String);
            putString(child->getStringRef());
            return;
        case Obj::Double:
            putChar(Obj::Double);
            putDouble(child->getDouble());
            return;
        case Obj::Int:
            putChar(Obj::Int);
            putInt(child->getInt());
            return;
        case Obj::Int64:
            putChar(Obj::Int64);
            putInt64(child->getInt64());
            return;
        default:
            putChar(static_cast<char>(child->getObjType()));
            return;
    }
}

void NvBuffer::readObj(Obj* target) {
    if (!target) return;
    ObjPool::ArenaScope packed;
    char tag = getChar();
    if (_overrun) return;
    if (tag == Obj::Map)
        readMap(target);
    else
        readArray(target);
}

void NvBuffer::readMap(Obj* target) { readChildren(target, true, 0); }

void NvBuffer::readArray(Obj* target) { readChildren(target, false, 0); }

void NvBuffer::readChildren(Obj* target, bool map, int depth) {
    target->setObjType(map ? Obj::Map : Obj::Array);
    int count = getShort();
    // The depth limit bounds the recursion; an empty container is still accepted at the limit,
    // since it goes no deeper.
    if (count < 0 || (depth >= Obj::kMaxDepth && count > 0)) {
        canRead(-1);
        return;
    }
    // Every child takes at least one byte (an entry three), so the data bounds what may be reserved.
    int left = _capacity - _position;
    // With 12 bytes left, a claimed count of 30,000 reserves 4 map entries or 12 list items, and
    // the loop stops once the data runs out.
    int room = map ? left / 3 : left;
    if (count > 0) {
        if (map)
            target->getMap().reserve(target->getMap().size() + static_cast<size_t>(count < room ? count : room));
        else
            target->getArray().reserve(target->getArray().size() + static_cast<size_t>(count < room ? count : room));
    }
    // A small map's entries are gathered and go in together; a larger one's one by one.
    std::string_view keys[Obj::kFewKeys];
    Obj* gathered[Obj::kFewKeys];
    size_t few = 0;
    // The bound also keeps the two fixed arrays from overflowing.
    const bool gather = map && static_cast<size_t>(count) <= Obj::kFewKeys;
    for (int i = 0; i < count && !_overrun; ++i) {
        // A key is built in its map entry straight from the bytes, which stay put while this reads.
        std::string_view key;
        if (map) {
            int length = 0;
            if (unsigned char* at = getBuff(length)) key = std::string_view(reinterpret_cast<const char*>(at), length);
        }
        char tag = getChar();
        if (_overrun) break;
        Obj* child = nullptr;
        switch (tag) {
            case Obj::Array:
            case Obj::Map:
                child = new Obj(static_cast<Obj::ObjType>(tag));
                break;
            case Obj::String:
                child = new Obj(getString());
                break;
            case Obj::Int:
                child = new Obj(getInt());
                break;
            case Obj::Double:
                child = new Obj(getDouble());
                break;
            case Obj::Int64:
                child = new Obj(getInt64());
                break;
            default:
                // A bare tag has no value to store, so it is dropped together with its key; a list
                // read back can be shorter than the one written.
                continue;
        }
        // A value cut off by the end of the data is not stored.
        if (_overrun) {
            child->release();
            break;
        }
        // The container takes over the child's first reference.
        if (gather) {
            keys[few] = key;
            gathered[few++] = child;
        } else if (map) {
            target->put(key, child);
        } else {
            target->children().list.push_back(child);
        }
        // The child is handed over before it is filled, so a fault deeper down keeps what was read
        // of it and the child still has an owner.
        if (tag == Obj::Array || tag == Obj::Map) readChildren(child, tag == Obj::Map, depth + 1);
    }
    // What was read before a fault stays.
    if (few > 0) target->putAll(keys, gathered, few);
}
