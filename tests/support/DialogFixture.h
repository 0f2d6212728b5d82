// Fixture for the dialog popups: the screen fixture with the built assets, the font table and the game's
// texts loaded, and taps aimed at nodes. Main thread only.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "NvScreenFixture.h"
#include "TempWritableFolder.h"
#include "eng/base/FileUtils.h"
#include "eng/base/GLView.h"
#include "eng/render/FontAliases.h"

class DialogFixture : public NvScreenFixture {
protected:
    void SetUp() override {
        writableFolder();
        NvScreenFixture::SetUp();
        eng::FileUtils::getInstance()->addSearchPath(BRK_ASSETS_DIR, true);
        eng::FontAliases::getInstance()->loadFile(std::string(BRK_ASSETS_DIR) + "/fonts.json");
        manager.loadConfig("BRKDATA");
        stepSeconds(0.5f);  // past the start-up click block
    }

    // The middle of a node's box, in world points.
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Size& size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    }
    // A tap on the node, then the frames for the click to run and a popup's hide delay to pass.
    void tapOn(const eng::Node* node) {
        tap(centreOf(node));
        stepSeconds(0.2f);
    }
    void pressBack() {
        view->handleKeyEvent(eng::EventKeyboard::KeyCode::KEY_BACK, true);
        view->handleKeyEvent(eng::EventKeyboard::KeyCode::KEY_BACK, false);
        step();
    }
    // Shows a popup and lets its opening animation finish.
    template <typename Show>
    void open(Show&& show) {
        show();
        stepSeconds(0.4f);
    }

private:
    // The stored settings go to a private folder, removed when the program ends.
    static void writableFolder() { brktest::processWritableFolder("brk-dialogs"); }
};
