/*
 * Keeps room for receiving by sliding unread bytes to the front of the block.
 */
#include "net/NetBuffer.h"

#include <cstdlib>
#include <cstring>

NetBuffer::NetBuffer(int size) {
    if (size <= 0) return;
    _block = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (!_block) std::abort();
    _size = size;
}

NetBuffer::~NetBuffer() { std::free(_block); }

void NetBuffer::makeRoom(double fill) {
    if (_length == 0) {
        reset();
    } else if (_start + _length > fill * _size) {
        // The old and new places may overlap, which memmove allows and memcpy does not.
        std::memmove(_block, _block + _start, static_cast<size_t>(_length));
        _start = 0;
    }
}
