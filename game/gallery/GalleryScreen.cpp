/*
 * Builds a single demo screen of scrolling widgets: a paragraph with a link, a grid with a scroll
 * bar, a paged grid with dots, and a tab strip tied to a page view. The grids and the page view
 * ask their adapters for views by index; an adapter refills the reusable view it is handed, or
 * creates one when there is none of the right type. Tile clicks come back through globalClick and
 * link taps through a callback, and both end in the status line at the bottom. init() must succeed
 * before the status can be read or set, because build() creates its label.
 */
#include "gallery/GalleryScreen.h"

#include <string>

#include "eng/base/Director.h"
#include "eng/scene/LayerColor.h"
#include "eng/scene/Scene.h"
#include "net/SuperManager.h"
#include "widgets/NvButton.h"
#include "widgets/NvCircleIndicator.h"
#include "widgets/NvGridView.h"
#include "widgets/NvIndicator.h"
#include "widgets/NvLabel.h"
#include "widgets/NvLabelHtml.h"
#include "widgets/NvPageView.h"
#include "widgets/NvScale9Sprite.h"
#include "widgets/NvScrollBar.h"
#include "widgets/NvScrollView.h"
#include "widgets/NvSprite.h"

namespace {

const char* const kFont = "Fredoka One.ttf";
const char* const kTabNames[] = {"Shop", "Ranks", "Settings", "Help", "News"};
// Taken from the array, so a new name adds both a tab and a page.
constexpr int kTabCount = sizeof kTabNames / sizeof kTabNames[0];
// The gallery is laid out in a 640 x 960 block centred on the screen.
constexpr float kBlockHeight = 960.f;
constexpr float kListWidth = 290.f, kGridHeight = 400.f;
constexpr eng::Size kTile(86, 62);
constexpr eng::Size kPagedTile(110, 76);
constexpr eng::Size kPage(600, 200);
constexpr int kPageLines = 12;

const eng::Color3B kPalette[] = {{236, 94, 82},  {246, 170, 62},  {250, 214, 90}, {118, 196, 96},
                                 {72, 170, 220}, {132, 112, 214}, {222, 110, 176}};

// The seven colours repeat: index 7 looks like index 0.
const eng::Color3B& paletteAt(int index) { return kPalette[index % (sizeof kPalette / sizeof kPalette[0])]; }

// A coloured, numbered button standing for one grid item.
class GalleryTile : public NvButton {
public:
    // Returns null when init fails. The face goes in at -1, behind the number.
    static GalleryTile* create(eng::Size size) {
        auto* tile = new GalleryTile();
        if (!eng::created(tile, tile->init())) return nullptr;
        tile->setContentSize(size);
        tile->_face = eng::LayerColor::create({255, 255, 255, 255}, size.width, size.height);
        tile->addChild(tile->_face, -1);
        tile->_number = NvLabel::createSTF("", kFont, 26);
        tile->_number->setPosition(size.width / 2, size.height / 2);
        tile->addChild(tile->_number);
        return tile;
    }
    // Runs for new and recycled tiles alike, so whatever depends on the index must be set here.
    // The index counts from 0, the printed number from 1.
    void show(int index) {
        _index = index;
        _face->setColor(paletteAt(index));
        _number->setString(std::to_string(index + 1));
    }
    int getIndex() const { return _index; }

private:
    eng::LayerColor* _face = nullptr;
    NvLabel* _number = nullptr;
    int _index = 0;
};

// A nine-slice tab that lights up when focused.
class GalleryTab : public NvButton, public NvIndicatorImpl {
public:
    static GalleryTab* create(const std::string& text) {
        auto* tab = new GalleryTab();
        if (!eng::created(tab, tab->init())) return nullptr;
        tab->setContentSize({100, 50});
        tab->setType(kTypeScale9);
        tab->setImage("button2.png", Normal);
        tab->ready();
        tab->setLabel(NvLabel::createSTF(text, kFont, 24), {-0.5f, -0.5f}, eng::Vec2::ANCHOR_MIDDLE);
        // Gives the tab its dim colour from the start, before the strip focuses any tab.
        tab->onFocus(false, 1);
        return tab;
    }
    // Changes the stored release colour as well as the current one, so the new state shows at once
    // and the two agree.
    void onFocus(bool focused, int) override {
        setReleaseColor(focused ? eng::Color3B::WHITE : eng::Color3B(140, 140, 150));
        setColor(getReleaseColor());
    }
};

// One page: a panel with a title and a short list that scrolls across the page view's swipes.
class GalleryPage : public NvTouchGroup {
public:
    static GalleryPage* create() {
        auto* page = new GalleryPage();
        if (!eng::created(page, page->init())) return nullptr;
        page->setContentSize(kPage);
        page->_panel = eng::LayerColor::create({255, 255, 255, 235}, kPage.width - 20, kPage.height);
        page->_panel->setPosition(10, 0);
        page->addChild(page->_panel, -1);
        page->_title = NvLabel::createSTF("", kFont, 40);
        page->_title->setPosition(150, kPage.height / 2);
        page->addChild(page->_title);
        page->_lines = NvScrollView::create({300, kPage.height - 20}, 0.f, true);
        page->_lines->setClipable(true);
        page->_lines->setPosition(410, kPage.height / 2);
        for (int i = 0; i < kPageLines; ++i) {
            NvLabel* line = NvLabel::createSTF("", kFont, 22);
            line->setAnchorPoint({0, 0.5f});
            line->setPosition(10, (kPageLines - i - 0.5f) * 34);
            line->setColor({60, 48, 70});
            // The tag is the line number, by which show() finds the label again.
            page->_lines->getContent()->addChild(line, 0, i);
        }
        // Twelve lines of 34 make 408, more than the 180 of the view, so there is something to
        // scroll. The size is set before the view is told to measure.
        page->_lines->getContent()->setContentSize({300, kPageLines * 34.f});
        page->_lines->setState(NvScrollView::Measure);
        page->addChild(page->_lines);
        return page;
    }
    void show(int index) {
        _panel->setColor(paletteAt(index));
        _title->setString(kTabNames[index % kTabCount]);
        for (int i = 0; i < kPageLines; ++i)
            static_cast<NvLabel*>(_lines->getContent()->getChildByTag(i))
                ->setString(std::string(kTabNames[index % kTabCount]) + " line " + std::to_string(i + 1));
        // A recycled page would otherwise open where its previous list had been scrolled to.
        _lines->setOffset(0, false);
    }

private:
    eng::LayerColor* _panel = nullptr;
    NvLabel* _title = nullptr;
    NvScrollView* _lines = nullptr;
};

}  // namespace

// The cast gives null both for no view and for one of another type, and either way a tile is made.
// The click target is set only then, as a recycled tile already has it; `_created` therefore
// counts tiles built, not tiles shown.
eng::Node* GalleryScreen::Tiles::getItemView(int index, eng::Node* reusable) {
    auto* tile = dynamic_cast<GalleryTile*>(reusable);
    if (!tile) {
        tile = GalleryTile::create(_tile);
        tile->setOnClick(_screen, kTileCode);
        ++_created;
    }
    tile->show(index);
    return tile;
}

// One page per tab name, so a tab and its page share an index.
int GalleryScreen::Pages::getPageCount() { return kTabCount; }

eng::Node* GalleryScreen::Pages::getPageView(int index, eng::Node* reusable) {
    auto* page = dynamic_cast<GalleryPage*>(reusable);
    if (!page) page = GalleryPage::create();
    page->show(index);
    return page;
}

// The grids are later given pointers to these two members, so the adapters must live as long as
// the grids use them.
GalleryScreen::GalleryScreen()
    : _listTiles(this, kListItems, kTile, false), _pagedTiles(this, kPagedItems, kPagedTile, true) {}

// Reuses the manager when getInstance() already has one, so repeated calls do not add another. The
// screen is handed both to the manager and to the new scene.
eng::Scene* GalleryScreen::createScene() {
    SuperManager* manager = SuperManager::getInstance();
    // Lives as long as the process, as the game's own manager does.
    if (!manager) manager = new SuperManager();
    GalleryScreen* screen = create();
    manager->setScreen(screen);
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(screen);
    return scene;
}

GalleryScreen* GalleryScreen::create() {
    auto* screen = new GalleryScreen();
    return eng::created(screen, screen->init());
}

bool GalleryScreen::init() {
    if (!NvScreen::init()) return false;
    build();
    return true;
}

void GalleryScreen::build() {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    // The upper edge of the centred block, from which the rows below are measured downward. With a
    // visible height of 1136 it is 568 + 480 = 1048, and the block ends at 88.
    const float top = visible.height / 2 + kBlockHeight / 2;
    addChild(eng::LayerColor::create({36, 44, 74, 255}, visible.width, visible.height), -10);

    NvLabel* title = NvLabel::createSTF("Widget gallery", kFont, 40);
    title->setPosition(320, top - 30);
    title->setColor({255, 214, 90});
    addChild(title);

    _paragraph = NvLabelHtml::create(
        "Drag, fling and pull the lists: they coast, bounce at the ends and the paged ones snap. Runs may be "
        "<b>bold</b>, <i>italic</i>, <u>underlined</u>, <del>struck</del>, <font color='#FFD24A'>coloured</font>, "
        "<small>small</small> or <big>big</big>, and wrap at words. Tap <a href='https://example.org/shop'><font "
        "color='#8FD3FF'>the shop link</font></a> or a tile.",
        "fonts/Marker Felt.ttf", 24, "#FFFFFF", {600, 0}, {0, 1}, true);
    _paragraph->setAnchorPoint({0.5f, 1});
    _paragraph->setPosition(320, top - 60);
    // The callback holds a plain pointer to the screen, so it must not run after the screen is
    // gone. It uses `_status`, which is created further down; that works because it runs on a tap,
    // not here.
    _paragraph->setOnUrl([this](const std::string& url) { setStatus("Link: " + url); });
    addChild(_paragraph);

    // Widgets are placed by their centres. Measured down from `top`, the grids cover 200 to 600,
    // the tabs 630 to 690 and the pages 700 to 900, with dots at 616 and 916 and the status at
    // 938. Moving one row means checking its neighbours.
    const float gridY = top - 200 - kGridHeight / 2;
    _list = NvGridView::create(&_listTiles, {kListWidth, kGridHeight});
    _list->setItemPad(8, 8)->setPadding(8, 0, 8, 0);
    _list->setClipable(true);
    _list->setPosition(15 + kListWidth / 2, gridY);
    addChild(_list);
    eng::LayerColor* shade = eng::LayerColor::create({0, 0, 0, 90}, kListWidth, kGridHeight);
    // Placed by its lower left corner, unlike the grid it lies under, hence the half height taken
    // off. At -1 it stays above the background at -10.
    shade->setPosition(15, gridY - kGridHeight / 2);
    addChild(shade, -1);
    NvScale9Sprite* thumb = NvScale9Sprite::create("toastbg.png", {40, 8});
    thumb->setColor({255, 214, 90});
    _listBar = NvScrollBar::create("toastbg.png", {kGridHeight, 8}, thumb, 2);
    // The bar is made lying down, 400 by 8, and turned upright. Its centre at 312 falls in the gap
    // between the left grid, ending at 305, and the right one, starting at 335.
    _listBar->setRotation(90);
    _listBar->setPosition(15 + kListWidth + 7, gridY);
    addChild(_listBar);
    _list->setScrollBar(_listBar);

    _paged = NvGridView::create(&_pagedTiles, {kListWidth, kGridHeight});
    _paged->setHorizontal(true);
    _paged->setSegment(2);
    _paged->setItemPad(6, 0);
    _paged->setClipable(true);
    _paged->setPosition(335 + kListWidth / 2, gridY);
    addChild(_paged);
    _pagedDots = NvCircleIndicator::create("particle_dot.png", "particle_dot.png");
    // Both dot images are the same, so this tint is what marks the current page.
    _pagedDots->getSelectedDot()->setColor({255, 214, 90});
    _pagedDots->setPosition(335 + kListWidth / 2, gridY - kGridHeight / 2 - 16);
    addChild(_pagedDots);
    _paged->setIndicator(_pagedDots);

    const float tabsY = top - 660;
    _tabs = NvIndicator::create({600, 60}, nullptr);
    _tabs->setPosition(320, tabsY);
    _tabs->setClipable(true);
    for (const char* name : kTabNames) _tabs->addItem(GalleryTab::create(name), -1);
    // Five tabs of 150 need 750, more than the strip's 600, so the strip has to scroll.
    _tabs->setItemWidth(150)->setPadding(6, 6, 6);
    _tabs->addBackground(NvScale9Sprite::create("toastbg.png", {600, 60}));
    addChild(_tabs);

    _pages = NvPageView::create(&_pageAdapter, kPage);
    _pages->setClipable(true);
    _pages->setPosition(320, tabsY - 40 - kPage.height / 2);
    addChild(_pages);
    _tabs->setNvPageView(_pages);
    _pageDots = NvCircleIndicator::create("particle_dot.png", "particle_dot.png");
    _pageDots->getSelectedDot()->setColor({255, 214, 90});
    _pageDots->setRounded(1);
    _pageDots->setPosition(320, tabsY - 40 - kPage.height - 16);
    addChild(_pageDots);
    _tabs->setIndicator(_pageDots);
    // Comes after the tabs, page view and dots are joined, so the first focus is set with all of
    // them in place.
    _tabs->setFocusIndex(0, false);
    _tabs->modifyBackground(60, 0, 0);

    _status = NvLabel::createSTF("", kFont, 24);
    _status->setPosition(320, top - kBlockHeight + 22);
    addChild(_status);
    setStatus("Tap a tile or the link");
}

// Tiles of both grids arrive here and the text does not tell them apart. Any other sender fails
// the cast and leaves the status as it was.
void GalleryScreen::globalClick(NvTouch* sender) {
    if (auto* tile = dynamic_cast<GalleryTile*>(sender)) setStatus("Tile " + std::to_string(tile->getIndex() + 1));
}

// The label is the only store of the status text, so what getStatus() returns is what the screen
// shows.
void GalleryScreen::setStatus(const std::string& text) { _status->setString(text); }

const std::string& GalleryScreen::getStatus() const { return _status->getString(); }
