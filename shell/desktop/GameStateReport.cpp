/*
 * Builds the report from the live game: it starts at the current screen, lists the popups showing
 * on it, searches its node tree for a board and, if there is one, writes out that board's state.
 * The top-level keys are written whatever the state, with null, false or an empty list for what is
 * absent, so a reader meets the same shape each time.
 */
#include "GameStateReport.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "board/BRKBackend.h"
#include "board/BRKCharacter.h"
#include "board/BRKTutorial.h"
#include "net/SuperManager.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "services/ConfigManager.h"
#include "ui/NvScreen.h"

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// typeid on a reference to a polymorphic class gives the object's real class, not T, so a popup
// passed as NvPopup& is reported under its own class. The demangled buffer comes from malloc,
// hence free as its deleter, and the returned string copies it before it is released. When
// demangling fails, the raw name is returned.
template <typename T>
std::string className(const T& object) {
    const char* mangled = typeid(object).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? plain.get() : mangled;
}

// Searches depth first, the node itself before its children, and returns the first board met.
// `node` must not be null.
BRKBackend* findBoard(eng::Node* node) {
    if (auto* board = dynamic_cast<BRKBackend*>(node)) return board;
    for (eng::Node* child : node->getChildren())
        if (BRKBackend* board = findBoard(child)) return board;
    return nullptr;
}

void writeBoard(Writer& out, BRKBackend& board) {
    out.StartObject();
    out.Key("grid");
    out.StartArray();
    // Columns are the outer loop, so a cell's list index is col * kRows + row. An empty cell
    // writes null instead of being skipped, which would shift the cells after it.
    for (int col = 0; col < BRKBackend::kCols; ++col)
        for (int row = 0; row < BRKBackend::kRows; ++row) {
            BRKBlock* tile = board.getTile(col, row);
            if (!tile) {
                out.Null();
                continue;
            }
            out.StartArray();
            // The kind is the top byte of the id. The unsigned cast keeps the shift from spreading
            // a sign bit: 0xFF000000 gives 255, not -1.
            out.Int(static_cast<int>(static_cast<uint32_t>(tile->getBRKID()) >> 24));
            out.Bool(tile->canMove());
            out.EndArray();
        }
    out.EndArray();
    out.Key("characters");
    out.StartArray();
    for (int type = 0; type < BRKCharacter::kTypes; ++type) {
        BRKCharacter* character = board.getCharacter(type);
        out.Int(character ? character->getNumber() : 0);
    }
    out.EndArray();
    ConfigManager* progress = ConfigManager::getInstance();
    out.Key("score");
    out.Int(board.getScore());
    out.Key("best");
    out.Int(progress->getBest());
    out.Key("goldShown");
    out.Int(board.getGoldShown());
    out.Key("goldStored");
    out.Int(progress->getGold());
    out.Key("level");
    out.Int(board.getLevel());
    out.Key("kingLevel");
    out.Int(board.getKingLevel());
    out.Key("status");
    out.Int(static_cast<int>(board.getStatus()));
    out.Key("tutorialStep");
    BRKTutorial* tutorial = board.getTutorial();
    out.Int(tutorial ? tutorial->getStep() : BRKTutorial::kIdle);
    out.EndObject();
}

}  // namespace

std::string describeGameState(const std::vector<std::string>& opened) {
    rapidjson::StringBuffer text;
    Writer out(text);
    NvScreen* screen = NvScreen::getCurrent();
    out.StartObject();
    out.Key("screen");
    if (screen)
        out.String(className(*screen).c_str());
    else
        out.Null();
    out.Key("popups");
    out.StartArray();
    if (screen)
        for (NvPopup* popup : screen->getPopups())
            if (popup->isShowing()) out.String(className(*popup).c_str());
    out.EndArray();
    SuperManager* hub = SuperManager::getInstance();
    out.Key("music");
    out.Bool(hub && hub->isMusic());
    out.Key("sound");
    out.Bool(hub && hub->isSound());
    out.Key("tutorialPaid");
    out.Bool(ConfigManager::getInstance()->getTutorialReward());
    out.Key("opened");
    out.StartArray();
    for (const std::string& url : opened) out.String(url.c_str(), static_cast<rapidjson::SizeType>(url.size()));
    out.EndArray();
    out.Key("board");
    BRKBackend* board = screen ? findBoard(screen) : nullptr;
    if (board)
        writeBoard(out, *board);
    else
        out.Null();
    out.EndObject();
    return text.GetString();
}
