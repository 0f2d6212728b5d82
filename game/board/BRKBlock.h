// One tile of the board: a sprite showing its kind's icon, its number and, when it cannot move, a lock.
// The identifier packs kind, colour group and tier; the board owns placement and the grid.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "eng/base/Types.h"
#include "widgets/NvSprite.h"

class NvFrameCache;
class NvLabelImage;

class BRKBlock : public NvSprite {
public:
    // Kind in bits 24-31, colour group in 16-23, tier (0 main, 1 item) in 8-15.
    enum ID : uint32_t {
        Castle = 0x00000000,
        Dragon = 0x01010000,
        Human = 0x02020000,
        Catapult = 0x03030000,
        Gold = 0x04040000,
        Axe = 0x05010100,
        DoubleAxe = 0x06010100,
        Knight = 0x07020100,
        King = 0x08020100,
        Stone = 0x09030100,
        Crystal = 0x0A040100,
        Tower = 0x0B000100,
    };
    static constexpr int kKinds = 12;

    // The identifier of kind 0-11.
    static ID idOfKind(int kind);
    static std::string getIcon(int id);
    static eng::Color3B getColor(int kind);

    static BRKBlock* create(ID id, bool canMove, NvFrameCache* glyphs, NvFrameCache* icons);
    bool init(NvFrameCache* glyphs, NvFrameCache* icons);

    // False for this tile itself; else whether both share a colour group.
    bool canJoin(BRKBlock* other) const;
    bool canMove() const { return _canMove; }
    bool isMain() const { return _tier == 0; }
    void setMovable(bool movable);
    void setTile(int col, int row) {
        _col = col;
        _row = row;
    }

    virtual void updateNumber(int n);
    virtual ID getBRKID() const { return _id; }
    virtual int getIndex() const { return _index; }
    virtual int getBRKColor() const { return _color; }
    virtual int getCol() const { return _col; }
    virtual int getRow() const { return _row; }

    int getNumber() const { return _number; }
    NvLabelImage* getLabel() const { return _label; }
    NvSprite* getLock() const { return _lock; }

protected:
    BRKBlock(ID id, bool canMove);

private:
    int _number = 0;
    bool _canMove;
    int _tier;
    NvLabelImage* _label = nullptr;  // a child
    NvSprite* _lock = nullptr;       // a child once needed
    ID _id;
    int _index;
    int _color;
    int _col = -1;
    int _row = -1;
};
