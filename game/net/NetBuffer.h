// A connection's receive buffer: a fixed malloc block holding unread bytes between start and start + length.
// Owned by one worker thread.
#pragma once

class NetBuffer {
public:
    explicit NetBuffer(int size);
    ~NetBuffer();
    NetBuffer(const NetBuffer&) = delete;
    NetBuffer& operator=(const NetBuffer&) = delete;

    char* getDataFrom() const { return _block + _start; }
    char* getDataEnd() const { return _block + _start + _length; }
    int remain() const { return _size - _start - _length; }
    int getLength() const { return _length; }
    int getSize() const { return _size; }
    void changeLength(int n) { _length += n; }
    void changePosition(int n) {
        _start += n;
        _length -= n;
    }
    void reset() { _start = _length = 0; }
    // Room for the next receive: an empty buffer starts over, and unread bytes past `fill` of the block move
    // to the front.
    void makeRoom(double fill);

private:
    char* _block = nullptr;
    int _size = 0;
    int _start = 0;
    int _length = 0;
};
