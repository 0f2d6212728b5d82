// Intrusive reference counting for every engine object that lives in the node tree or a cache.
// A new object starts with a count of 1; `autorelease` hands that reference to the per-frame pool.
// Main thread only, like the objects that use it.
#pragma once

#include <utility>

namespace eng {

class Ref {
public:
    void retain();
    void release();
    // Queues one release for the end of the current frame (AutoreleasePool::clear). Returns this.
    Ref* autorelease();
    unsigned getReferenceCount() const { return _referenceCount; }

    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

protected:
    Ref() = default;
    virtual ~Ref();
    // Lowers the count without deleting: hands the creator's reference to a holder that already retained it.
    void dropReference() { --_referenceCount; }

private:
    unsigned _referenceCount = 1;
};

// Hands a new object's first reference to the frame's pool and returns it: the last step of a `create`.
template <typename T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// The last step of a `create` whose init can fail: `initialised` is the new object's init result. On failure
// the object is deleted and null returned; otherwise it is autoreleased and returned.
template <typename T>
T* created(T* object, bool initialised) {
    if (!initialised) {
        object->release();
        return nullptr;
    }
    return autoreleased(object);
}

// Holds one reference for its lifetime; null is allowed.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _ptr(p) {
        if (_ptr) _ptr->retain();
    }
    RefPtr(const RefPtr& o) : _ptr(o._ptr) {
        if (_ptr) _ptr->retain();
    }
    RefPtr(RefPtr&& o) noexcept : _ptr(o._ptr) { o._ptr = nullptr; }
    ~RefPtr() {
        if (_ptr) _ptr->release();
    }

    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }
    RefPtr& operator=(const RefPtr& o) {
        reset(o._ptr);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = _ptr;
            _ptr = o._ptr;
            o._ptr = nullptr;
            if (old) old->release();
        }
        return *this;
    }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = _ptr;
        _ptr = p;
        if (old) old->release();
    }
    T* get() const { return _ptr; }
    T* operator->() const { return _ptr; }
    T& operator*() const { return *_ptr; }
    explicit operator bool() const { return _ptr != nullptr; }
    operator T*() const { return _ptr; }

private:
    T* _ptr = nullptr;
};

}  // namespace eng
