// The table's menu reaching the pay table end to end, over the room socket on
// loopback against the in-process server: the level's own menu where the level
// names one, the pop-out menu otherwise; "help" shows the level's page of
// "help.json" and its close button removes it.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/input/InputSimulator.h"
#include "game/economy/Menu_layer.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/slot/Slot.h"
#include "game/slot/csGameHelp.h"
#include "game/ui/suspMenu.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;

class HelpE2E : public TableE2E {
protected:
    HelpE2E() : TableE2E("e2e-help") {}

    // The symbols the shipped file lists for a Multi level.
    static size_t shippedEntries(int level) {
        rapidjson::Document doc;
        const std::string text = SlotFunction::readByFile(csGameHelp::kHelpFile);
        doc.Parse(text.data(), text.size());
        if (doc.HasParseError() || !doc.HasMember("Multi")) return 0;
        const rapidjson::Value& entry = doc["Multi"][static_cast<rapidjson::SizeType>(level - 1)];
        return entry["cardArray"].Size();
    }
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        InputSimulator::tapAt(InputSimulator::centreOf(n));
        runFrames(1);
    }
    // The help is open with the level's page, then its close button removes it.
    void expectHelpShownAndClosed(Slot* slot, int level, const char* page) {
        auto* help = childOf<csGameHelp>(slot);
        ASSERT_NE(help, nullptr);
        EXPECT_NE(SlotFunction::seekNodeByName(help, page), nullptr);
        ASSERT_NE(help->getScroll(), nullptr);
        EXPECT_EQ(help->getPanelCount(), shippedEntries(level));
        EXPECT_GT(help->getPanelCount(), 0u);
        advance(0.6);  // its move-in
        tap(SlotFunction::seekNodeByName(help, "btn_close"));
        advance(0.6);  // its move-out
        EXPECT_EQ(childOf<csGameHelp>(slot), nullptr);
    }
};

TEST_F(HelpE2E, TheLevelsOwnMenuOpensTheEgyptPayTableAndItsCloseRemovesIt) {
    Slot* slot = join(6);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(JsonData::getInstance()->getHasMenu());
    tap(SlotFunction::seekNodeByName(slot, "btn_menu_btn"));
    auto* menu = childOf<Menu_layer>(slot);
    ASSERT_NE(menu, nullptr);
    advance(0.6);  // its move-in
    tap(SlotFunction::seekNodeByName(menu, "btn_help"));
    expectHelpShownAndClosed(slot, 6, "egypt_help");
    tap(SlotFunction::seekNodeByName(menu, "btn_close"));
    advance(0.6);
    EXPECT_EQ(childOf<Menu_layer>(slot), nullptr);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
}

TEST_F(HelpE2E, ThePopOutMenusHelpOpensThePayTableAndItsCloseRemovesIt) {
    Slot* slot = join(3);
    ASSERT_NE(slot, nullptr);
    ASSERT_FALSE(JsonData::getInstance()->getHasMenu());
    tap(SlotFunction::seekNodeByName(slot, "btn_menu_btn"));
    auto* menu = dynamic_cast<suspMenu*>(slot->getChildByName(Slot::kMenuName));
    ASSERT_NE(menu, nullptr);
    tap(SlotFunction::seekNodeByName(menu, "help"));
    expectHelpShownAndClosed(slot, 3, "csHelp");
    EXPECT_EQ(childOf<Menu_layer>(slot), nullptr);
}

} // namespace
