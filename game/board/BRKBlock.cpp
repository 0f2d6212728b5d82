/*
 * Builds a board tile from its packed identifier and keeps its picture in step with its state. The
 * constructor splits the identifier into kind, colour group and tier; the kind selects the icon
 * and colour from one table, and the group decides which tiles may join. init() creates the number
 * label before it calls updateNumber(), which needs it, while the lock sprite is made only when a
 * tile first becomes immovable.
 */
#include "board/BRKBlock.h"

#include <cstdio>

#include "data/entry.h"
#include "widgets/NvFrameCache.h"
#include "widgets/NvLabelImage.h"

namespace {

struct Kind {
    BRKBlock::ID id;
    const char* icon;
    int rgb;
};

// Indexed directly by kind, so the row order must match the top byte of each ID. Kinds of one
// colour group share a colour, as Dragon, Axe and DoubleAxe do.
const Kind kKindTable[BRKBlock::kKinds] = {
    {BRKBlock::Castle, "castle.png", 0xDEC292},       {BRKBlock::Dragon, "dragon.png", 0xCD0000},
    {BRKBlock::Human, "human.png", 0x26BEE4},         {BRKBlock::Catapult, "catapult.png", 0x9F08EA},
    {BRKBlock::Gold, "gold.png", 0xFFB60E},           {BRKBlock::Axe, "axe.png", 0xCD0000},
    {BRKBlock::DoubleAxe, "doubleaxe.png", 0xCD0000}, {BRKBlock::Knight, "knight.png", 0x26BEE4},
    {BRKBlock::King, "king.png", 0x26BEE4},           {BRKBlock::Stone, "stone.png", 0x9F08EA},
    {BRKBlock::Crystal, "crystal.png", 0xFFB60E},     {BRKBlock::Tower, "tower.png", 0xDEC292},
};

const Kind* kindOf(int kind) { return kind >= 0 && kind < BRKBlock::kKinds ? &kKindTable[kind] : nullptr; }

}  // namespace

BRKBlock::ID BRKBlock::idOfKind(int kind) {
    const Kind* k = kindOf(kind);
    return k ? k->id : Castle;
}

// Takes a full identifier, unlike getColor(), which takes a kind. The cast to unsigned keeps the
// shift from copying a sign bit down. An unknown kind gives an empty name.
std::string BRKBlock::getIcon(int id) {
    const Kind* k = kindOf(static_cast<int>(static_cast<uint32_t>(id) >> 24));
    return k ? k->icon : "";
}

eng::Color3B BRKBlock::getColor(int kind) {
    const Kind* k = kindOf(kind);
    return entry::color(k ? k->rgb : 0xFFFFFF);
}

// For example, Axe, 0x05010100, splits into kind 5, colour group 1 and tier 1.
BRKBlock::BRKBlock(ID id, bool canMove)
    : _canMove(canMove),
      _tier(static_cast<int>((id >> 8) & 0xFF)),
      _id(id),
      _index(static_cast<int>(id >> 24)),
      _color(static_cast<int>((id >> 16) & 0xFF)) {}

BRKBlock* BRKBlock::create(ID id, bool canMove, NvFrameCache* glyphs, NvFrameCache* icons) {
    auto* block = new BRKBlock(id, canMove);
    return eng::created(block, block->init(glyphs, icons));
}

bool BRKBlock::init(NvFrameCache* glyphs, NvFrameCache* icons) {
    NvSprite::init(icons ? icons->getFrame(getIcon(_id)) : nullptr);
    _label = NvLabelImage::create("brk_%c.png", 0.f, 0.f);
    _label->setFrameCache(glyphs);
    _label->setAnchorPoint(eng::Vec2(0.5f, 0.f));
    _label->setPosition(eng::Vec2(getContentSize().width / 2, entry::scalef(12)));
    addChild(_label);
    updateNumber(_number);
    setMovable(_canMove);
    return true;
}

// A null tile gives false. Dragon and Axe can join, both being group 1; Dragon and Human (group 2)
// cannot.
bool BRKBlock::canJoin(BRKBlock* other) const { return other != this && other && other->_color == _color; }

void BRKBlock::setMovable(bool movable) {
    _canMove = movable;
    // The lock is created once and afterwards only shown or hidden, so repeated calls add no
    // second sprite.
    if (!movable && !_lock) {
        _lock = NvSprite::create("brk_lock.png");
        _lock->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        const eng::Size& size = getContentSize();
        _lock->setPosition(eng::Vec2(size.width / 2 + entry::scalef(25), size.height / 2 + entry::scalef(25)));
        addChild(_lock);
    }
    if (_lock) _lock->setVisible(!movable);
}

void BRKBlock::updateNumber(int n) {
    _number = n;
    // A tile with number 0 shows no text at all.
    if (n == 0) {
        _label->setString("");
        return;
    }
    // Room for the longest int, 11 characters with its sign, and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    _label->setString(text);
}
