// The widget gallery: a rich-text paragraph with a link, a long vertical grid with a scroll bar, a paged grid
// with page dots, and tabs driving a page view whose pages hold lists of their own. A testbed for the scroll
// widgets, reached from the desktop shell. Main thread only.
#pragma once

#include <string>

#include "ui/NvScreen.h"
#include "widgets/NvGridAdapter.h"
#include "widgets/NvPageAdapter.h"

namespace eng {
class Scene;
}
class NvCircleIndicator;
class NvGridView;
class NvIndicator;
class NvLabel;
class NvLabelHtml;
class NvPageView;
class NvScrollBar;

class GalleryScreen : public NvScreen {
public:
    static constexpr int kListItems = 200;
    static constexpr int kPagedItems = 48;
    static constexpr int kTileCode = 1;

    static GalleryScreen* create();
    // A scene running the gallery as the current screen; makes the central manager when none exists yet.
    static eng::Scene* createScene();

    void processEvent(NvEvent* event) override {}
    bool back() override { return false; }
    void globalClick(NvTouch* sender) override;

    NvLabelHtml* getParagraph() const { return _paragraph; }
    NvGridView* getList() const { return _list; }
    NvScrollBar* getListBar() const { return _listBar; }
    NvGridView* getPagedGrid() const { return _paged; }
    NvPageView* getPages() const { return _pages; }
    NvIndicator* getTabs() const { return _tabs; }
    NvCircleIndicator* getPageDots() const { return _pageDots; }
    // What the last tap reached: a tile, a link.
    const std::string& getStatus() const;

    // Tiles of one grid: a coloured, numbered button per item, filled in again when reused.
    class Tiles : public NvGridAdapter {
    public:
        // `tile` is the tile's size on screen; a horizontal grid runs along its width.
        Tiles(GalleryScreen* screen, int count, const eng::Size& tile, bool horizontal)
            : _screen(screen),
              _count(count),
              _tile(tile),
              _across(horizontal ? tile.height : tile.width),
              _along(horizontal ? tile.width : tile.height) {}
        eng::Node* getItemView(int index, eng::Node* reusable) override;
        int getItemCount() override { return _count; }
        float getItemWidth() override { return _across; }
        float getRowHeight() override { return _along; }
        float getGroupHeight(int) override { return _along; }
        int getCreated() const { return _created; }

    private:
        GalleryScreen* _screen;
        int _count;
        eng::Size _tile;
        float _across, _along;
        int _created = 0;
    };

    // Pages of the tabbed page view, each with a short list of its own.
    class Pages : public NvPageAdapter {
    public:
        int getPageCount() override;
        eng::Node* getPageView(int index, eng::Node* reusable) override;
    };

    const Tiles& getListTiles() const { return _listTiles; }

protected:
    GalleryScreen();
    bool init() override;

private:
    void build();
    void setStatus(const std::string& text);

    Tiles _listTiles;
    Tiles _pagedTiles;
    Pages _pageAdapter;
    NvLabelHtml* _paragraph = nullptr;
    NvGridView* _list = nullptr;
    NvScrollBar* _listBar = nullptr;
    NvGridView* _paged = nullptr;
    NvCircleIndicator* _pagedDots = nullptr;
    NvPageView* _pages = nullptr;
    NvIndicator* _tabs = nullptr;
    NvCircleIndicator* _pageDots = nullptr;
    NvLabel* _status = nullptr;
};
