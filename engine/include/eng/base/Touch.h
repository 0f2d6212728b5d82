// One finger on the screen: its id and its locations in design points (start, previous, current).
// Created and updated by GLView from window events; listeners read it. Main thread only.
#pragma once

#include "eng/base/Ref.h"
#include "eng/base/Types.h"

namespace eng {

class Touch : public Ref {
public:
    explicit Touch(int id, const Vec2& location) : _id(id), _start(location), _previous(location), _current(location) {}

    int getId() const { return _id; }
    Vec2 getLocation() const { return _current; }
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _current - _previous; }

    // The previous location becomes the old current one.
    void moveTo(const Vec2& location) {
        _previous = _current;
        _current = location;
    }

private:
    int _id;
    Vec2 _start, _previous, _current;
};

}  // namespace eng
