// The jackpot banner of another player's win: its five rich-text pieces in
// order with their fonts and colours, the grouped amount, and the winner's
// picture from a built-in head code without a download.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/widgets/RichText.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/act_bannerTips.h"
#include "game/slot/SlotScreens.h"
#include "game/ui/NetSprite.h"
#include "tests/game/ui/LblTestSupport.h"

namespace {

using engine::Color3B;

// Builds the banner once through the SlotScreens factory and once through act_bannerTips::create,
// then finds its parts by node name and compares them with fixed values. Each Expected row
// describes one rich-text element, matched by position against the list from elementsOf(). The
// amount is a custom node and not a text run, so its row serves for colour and opacity only and
// its label is examined separately.
struct Expected {
    std::string text;  // empty for the amount's node
    Color3B colour;
    std::string font;
    float size;
};

// The rich text's elements in the order they were laid out.
std::vector<engine::RichElement*> elementsOf(engine::RichText* text) {
    std::vector<engine::RichElement*> out;
    // The pieces come from the layout, so it has to run before they are read.
    text->formatText();
    // An element can be split over several neighbouring pieces; comparing with the last one stored
    // lists it once and keeps the order.
    for (const auto& piece : text->getPieces())
        if (out.empty() || out.back() != piece.element) out.push_back(piece.element);
    return out;
}

class BannerTipsTest : public lbltest::SceneTest {};

TEST_F(BannerTipsTest, FiveElementsTheGroupedAmountAndABuiltInPicture) {
    // Taken before the banner exists, so that requests already waiting do not count against it at
    // the end.
    const size_t pending = ZQNetWorking::getInstance()->getPending().size();
    SlotScreens::Args args;
    // The order matters: winner's name, head code, room name. The amount travels separately in
    // number.
    args.texts = {"Bob", "4", "Lucky Seven"};
    args.number = 2500000;
    engine::Node* banner = SlotScreens::create(SlotScreens::Screen::act_bannerTips, args);
    ASSERT_NE(dynamic_cast<act_bannerTips*>(banner), nullptr);
    scene->addChild(banner);
    runFrames(1);

    engine::Node* holder = SlotFunction::seekNodeByName(banner, "txt_pel");
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    auto* text = dynamic_cast<engine::RichText*>(holder->getChildren()[0]);
    ASSERT_NE(text, nullptr);
    // The holder's size, centred in it, whatever the content.
    EXPECT_EQ(text->getContentSize(), holder->getContentSize());
    EXPECT_EQ(text->getPosition(), engine::Vec2(holder->getContentSize().width / 2, holder->getContentSize().height / 2));

    const Color3B dark{64, 5, 5};
    const Expected expected[] = {
        {"Congratulate ", dark, "fonts/arial.ttf", 24},
        {"Bob", {23, 68, 67}, "fonts/arialbd.ttf", 28},
        {" in \"Lucky Seven\" winning ", dark, "fonts/arialbd.ttf", 24},
        {"", Color3B::white(), "", 0},
        {" JACKPOT", dark, "fonts/arial.ttf", 24},
    };
    const std::vector<engine::RichElement*> elements = elementsOf(text);
    // Stops the test on a different count, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(elements.size(), std::size(expected));
    for (size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(elements[i]->getColor(), expected[i].colour);
        EXPECT_EQ(elements[i]->getOpacity(), 255);
        // The amount's row ends here, because the cast to a text element below would give null for
        // it.
        if (expected[i].text.empty()) continue;
        auto* run = dynamic_cast<engine::RichElementText*>(elements[i]);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->getText(), expected[i].text);
        EXPECT_EQ(run->getFontName(), expected[i].font);
        EXPECT_EQ(run->getFontSize(), expected[i].size);
    }
    // Index 3 is the amount, between the room text and " JACKPOT". Its node is a box that wraps
    // the number label.
    auto* amount = dynamic_cast<engine::RichElementCustomNode*>(elements[3]);
    ASSERT_NE(amount, nullptr);
    engine::Node* box = amount->getNode();
    ASSERT_EQ(box->getChildrenCount(), 1u);
    auto* label = dynamic_cast<engine::Label*>(box->getChildren()[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "2,500,000");
    EXPECT_EQ(label->getBMFontFilePath(), "nub1.fnt");
    EXPECT_TRUE(label->isFontLoaded());
    EXPECT_FLOAT_EQ(label->getScale(), 0.25f);
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0, 0));
    // Without this, a label with no glyphs would pass the two size checks below as 0 equal to 0.
    EXPECT_GT(label->getContentSize().width, 0);
    // The label's content size ignores its scale, so the box has to carry the scaled size for the
    // text around it to line up. A label 400 wide needs a box 100 wide.
    EXPECT_FLOAT_EQ(box->getContentSize().width, label->getContentSize().width * 0.25f);
    EXPECT_FLOAT_EQ(box->getContentSize().height, label->getContentSize().height * 0.25f);

    engine::Node* frame = SlotFunction::seekNodeByName(banner, "pel_head");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getChildrenCount(), 1u);
    auto* head = dynamic_cast<NetSprite*>(frame->getChildren()[0]);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getCodeName(), "4");
    // Code "4" selects head_4.png. The search allows for a folder in front of the path.
    EXPECT_NE(head->getShownFile().find("head/head_4.png"), std::string::npos) << head->getShownFile();
    ASSERT_NE(head->getMaskedTexture(), nullptr);
    // The mask has to be the first thing drawn into the texture.
    EXPECT_NE(head->getMaskedTexture()->getDrawRecords()[0].texture.find(act_bannerTips::kMask), std::string::npos);
    EXPECT_EQ(head->getContentSize(), frame->getContentSize());
    EXPECT_EQ(head->getPosition(), engine::Vec2(frame->getContentSize().width / 2, frame->getContentSize().height / 2));
    // The built-in code must leave the request queue as long as it was before.
    EXPECT_EQ(ZQNetWorking::getInstance()->getPending().size(), pending);  // no download
}

TEST_F(BannerTipsTest, ARoomNameWithPercentSignsIsShownAsItIs) {
    // Both player-supplied texts hold printf conversions. If either were used as a format string,
    // "%s" and "%n" would reach for arguments that are not there, so they must be treated as plain
    // data.
    act_bannerTips* banner = act_bannerTips::create("%s%n", "4", 0, "100% %s");
    ASSERT_NE(banner, nullptr);
    auto* text = dynamic_cast<engine::RichText*>(SlotFunction::seekNodeByName(banner, "txt_pel")->getChildren()[0]);
    ASSERT_NE(text, nullptr);
    const auto elements = elementsOf(text);
    // The unchecked casts below rely on this count and on elements 1 and 2 being text runs.
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(static_cast<engine::RichElementText*>(elements[1])->getText(), "%s%n");
    EXPECT_EQ(static_cast<engine::RichElementText*>(elements[2])->getText(), " in \"100% %s\" winning ");
}

} // namespace
