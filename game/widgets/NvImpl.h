// The layout mix-in of every layout-aware widget: a table of layout parameters keyed by kind, a dirty flag
// and the enclosing layout container. layout() measures and returns the content size; onLayout() places the
// children. Main thread only.
#pragma once

#include <unordered_map>

#include "eng/base/Types.h"
#include "widgets/Param.h"

class NvImpl {
public:
    NvImpl();
    // Releases every parameter.
    virtual ~NvImpl();
    NvImpl(const NvImpl&) = delete;
    NvImpl& operator=(const NvImpl&) = delete;

    virtual NvImpl* getSuper() { return _super; }
    virtual void setSuper(NvImpl* super) { _super = super; }
    // The measure pass: brings the widget's content up to date and returns its content size.
    virtual eng::Size layout() = 0;
    // The placement pass for the children.
    virtual void onLayout() {}

    bool hasParam(int key) const { return _params.count(key) != 0; }
    void removeParam(int key);
    // Null removes. The table takes its reference before dropping the old entry, so re-adding the stored
    // entry keeps it alive.
    void addParam(int key, Param* param);
    // With `create`, a missing entry is made as a bare Param owned by the table.
    Param* getParam(int key, bool create);
    // The entry under `key` as a T: null when it is of another kind (even with `create`); a missing entry is
    // made as a new T when `create` is set.
    template <typename T>
    T* getParam(int key, bool create) {
        auto it = _params.find(key);
        if (it != _params.end()) return dynamic_cast<T*>(it->second);
        if (!create) return nullptr;
        T* param = new T();
        _params.emplace(key, param);
        return param;
    }

    // Each value truncated toward zero; (-1, -1) fills, (-2, -2) wraps.
    NvImpl* setSize(const eng::Size& size);
    NvImpl* setMargin(float left, float top, float right, float bottom);
    NvImpl* setMarginLeft(float value);
    NvImpl* setMarginTop(float value);
    NvImpl* setMarginRight(float value);
    NvImpl* setMarginBottom(float value);

    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }
    // Marks this widget and every widget up the super chain.
    void requestLayout();

protected:
    bool _dirty = true;

private:
    MarginParam* margin() { return getParam<MarginParam>(Param::kMargin, true); }

    std::unordered_map<int, Param*> _params;
    NvImpl* _super = nullptr;
};
