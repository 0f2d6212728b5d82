#include "eng/actions/Action.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
}

void Action::stop() { _target = nullptr; }

}  // namespace eng
