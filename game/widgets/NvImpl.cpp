/*
 * Keeps a widget's layout parameters in one table by key and spreads the need for a new layout
 * upwards. The size and margin setters fetch their typed entry, creating it on first use, and
 * write into it; they leave the dirty flag alone, so requestLayout is a separate call. The table
 * holds one reference per entry and gives it back on removal, replacement or destruction.
 */
#include "widgets/NvImpl.h"

namespace {
constexpr size_t kInitialRoom = 10;
}

NvImpl::NvImpl() { _params.reserve(kInitialRoom); }

NvImpl::~NvImpl() {
    for (auto& entry : _params) entry.second->release();
}

void NvImpl::removeParam(int key) {
    auto it = _params.find(key);
    if (it == _params.end()) return;
    Param* old = it->second;
    // The entry leaves the table before its reference is dropped, so the table never holds a
    // pointer to a freed parameter.
    _params.erase(it);
    old->release();
}

void NvImpl::addParam(int key, Param* param) {
    if (!param) {
        removeParam(key);
        return;
    }
    param->retain();
    removeParam(key);
    _params.emplace(key, param);
}

Param* NvImpl::getParam(int key, bool create) {
    auto it = _params.find(key);
    if (it != _params.end()) return it->second;
    if (!create) return nullptr;
    auto* param = new Param();
    _params.emplace(key, param);
    return param;
}

NvImpl* NvImpl::setSize(const eng::Size& size) {
    // A size entry of another kind under the key is left alone.
    if (SizeParam* param = getParam<SizeParam>(Param::kSize, true)) {
        param->width = static_cast<int>(size.width);
        param->height = static_cast<int>(size.height);
    }
    return this;
}

NvImpl* NvImpl::setMargin(float left, float top, float right, float bottom) {
    if (MarginParam* m = margin()) {
        m->left = static_cast<int>(left);
        m->top = static_cast<int>(top);
        m->right = static_cast<int>(right);
        m->bottom = static_cast<int>(bottom);
    }
    return this;
}

NvImpl* NvImpl::setMarginLeft(float value) {
    if (MarginParam* m = margin()) m->left = static_cast<int>(value);
    return this;
}

NvImpl* NvImpl::setMarginTop(float value) {
    if (MarginParam* m = margin()) m->top = static_cast<int>(value);
    return this;
}

NvImpl* NvImpl::setMarginRight(float value) {
    if (MarginParam* m = margin()) m->right = static_cast<int>(value);
    return this;
}

NvImpl* NvImpl::setMarginBottom(float value) {
    if (MarginParam* m = margin()) m->bottom = static_cast<int>(value);
    return this;
}

void NvImpl::requestLayout() {
    // The walk uses the virtual getSuper and stops at null, so the chain must not lead back to
    // itself.
    for (NvImpl* widget = this; widget; widget = widget->getSuper()) widget->_dirty = true;
}
