/*
 * Builds a queued event and drops its data reference when it dies.
 */
#include "net/NvEvent.h"

#include <utility>

#include "data/Obj.h"

NvEvent::NvEvent(int type, int value, std::string text, Obj* data)
    : type(type), value(value), text(std::move(text)), data(data) {}

NvEvent::~NvEvent() {
    if (data) data->release();
}
