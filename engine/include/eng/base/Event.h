// Base of the input events handed to listeners by the EventDispatcher. Events live on the dispatcher's
// stack for one dispatch. Main thread only.
#pragma once

namespace eng {

class Event {
public:
    enum class Type { Touch, Keyboard };

    virtual ~Event() = default;
    Type getType() const { return _type; }

protected:
    explicit Event(Type type) : _type(type) {}

private:
    Type _type;
};

}  // namespace eng
