// The rankings: the row models of an answer (node-free), then the panel on a
// scripted transport: the three kinds, the own place, the picture tap and the
// failures' dialogs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/Sprite.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/lobby/LobbyScreens.h"
#include "game/lobby/RankingList.h"
#include "game/lobby/RankingRows.h"
#include "game/ui/HeadFrame.h"
#include "game/ui/NetSprite.h"
#include "tests/game/social/ScriptedSocialTest.h"

namespace {

using Screen = LobbyScreens::Screen;

// Tests the rankings at two levels: RankingRows turns parsed JSON into display texts without
// nodes, and RankingList is driven by canned replies. Here an array of n players is built, row 2
// with prefix "p" being code "p2", name "name2" and amount 98002; ranking() adds the own place,
// answer() delivers the whole to the waiting request, and the assertions read nodes found by name.
// The fixture collects what two notifications carry, so jumps and added screens can be checked
// without a lobby.
std::string rows(int n, const std::string& prefix = "p") {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        if (i) out += ",";
        out += R"({"userCode":")" + prefix + std::to_string(i) + R"(","userName":"name)" + std::to_string(i) +
               R"(","goldmoney":")" + std::to_string(98000 + i) + R"(","vipLevel":"1","touxiangCode":")" +
               std::to_string(i % 12 + 1) + R"("})";
    }
    return out + "]";
}
// Param holds two objects: the first carries the list under "top", the second the player's own
// place, which has no user code.
std::string ranking(int n, const std::string& prefix = "p") {
    return envelope("0001", R"([{"top":)" + rows(n, prefix) +
                                R"(},{"thisRankingCode":"57","thisUserName":"player","rankTotalmoney":"125000","vipLevel":"1"}])");
}

TEST(RankingRowsTest, KindsIconsAndRowTexts) {
    struct Kind {
        const char* button;
        const char* type;
        const char* tag;
        const char* icon;
        float scale;
    };
    for (const Kind& k : std::vector<Kind>{{"btn_chips", "1", "chips", "ZQChips.png", 1.0f},
                                           {"btn_popularity", "2", "popularity", "effect/detail_likes.png", 1.1f},
                                           {"btn_gifts", "3", "gifts", "effect/give_gift.png", 0.9f}}) {
        SCOPED_TRACE(k.button);
        // The button's name gives the enterType sent to the server and a tag, and the tag gives
        // the row's icon and scale. A new kind therefore needs an entry in both lookups.
        EXPECT_STREQ(RankingRows::kindOf(k.button).enterType, k.type);
        EXPECT_STREQ(RankingRows::kindOf(k.button).tag, k.tag);
        EXPECT_STREQ(RankingRows::iconOf(k.tag).picture, k.icon);
        EXPECT_FLOAT_EQ(RankingRows::iconOf(k.tag).scale, k.scale);
    }
    rapidjson::Document doc;
    // One flat object serves both row() and own(), because their keys don't clash. The amount
    // 98000 is grouped to "98,000", and the place 57 gets the "NO." prefix.
    ASSERT_TRUE(ReplyRead::parse(doc, std::string(R"({"userCode":"7","userName":"Ann","goldmoney":"98000",)"
                                                  R"("vipLevel":"2","touxiangCode":"abc","thisRankingCode":"57",)"
                                                  R"("thisUserName":"me","rankTotalmoney":"x"})")));
    const RankingRows::Row r = RankingRows::row(doc);
    EXPECT_EQ(r.amount, "98,000");
    EXPECT_EQ(r.userCode, "7");
    EXPECT_EQ(r.headCode, "abc");
    const RankingRows::Own own = RankingRows::own(doc);
    EXPECT_EQ(own.place, "NO.57");
    EXPECT_EQ(own.amount, "0");  // not an integer
}

TEST(RankingRowsTest, FillingStopsAtElevenTheOtherItemOrTheLayoutsEnd) {
    // Twelve entries in the end, as "other" is appended to the eleven rows. Fifteen players fill
    // 11 of them, 6 in the layout with six rows before "other", and 2 where the layout simply
    // ends.
    std::vector<std::string> eleven(11, "row");
    eleven.push_back("other");
    const std::vector<std::string> six = {"row", "row", "row", "row", "row", "row", "other"};
    const std::vector<std::string> noOther = {"row", "row"};
    struct Case {
        int rows;
        // Refers to the vectors above instead of copying them, so they have to outlive the cases.
        const std::vector<std::string>& items;
        int filled;
    };
    for (const Case& c : std::vector<Case>{{15, eleven, 11}, {3, eleven, 3}, {0, eleven, 0}, {15, six, 6},
                                           {15, noOther, 2}})
        EXPECT_EQ(RankingRows::filled(c.rows, c.items), c.filled) << c.rows << " rows, " << c.items.size() << " items";
}

class RankingListTest : public ScriptedSocialTest {
protected:
    void SetUp() override {
        ScriptedSocialTest::SetUp();
        // A bare node that serves as the owner of both observers, so one removeAll call in
        // TearDown detaches them.
        probe = engine::Node::create();
        ZQNotification::add(probe.get(), [this](engine::Ref* o) {
            if (auto* s = dynamic_cast<engine::BoxedString*>(o)) jumps.push_back(s->getValue());
        }, "N_JUMPTO");
        // The result of the cast is stored unchecked, so a post whose object isn't a node still
        // counts, as a null entry. The RefPtr keeps a posted node alive while the test looks at
        // it.
        ZQNotification::add(probe.get(), [this](engine::Ref* o) { added.push_back(dynamic_cast<engine::Node*>(o)); },
                            "N_MAINADDCHILD");
    }
    void TearDown() override {
        // Both callbacks capture this fixture, so they must be gone before it is; they are removed
        // while the base is still set up.
        ZQNotification::removeAll(probe.get());
        ScriptedSocialTest::TearDown();
    }
    // Opening is enough to send the chips request, so a test has to answer or fail that one before
    // it can expect rows or choose another kind.
    RankingList* open() {
        RankingList* list = RankingList::create();
        EXPECT_NE(list, nullptr);
        root->addChild(list, 2);
        runFrames(1);
        return list;
    }
    static std::string text(engine::Node* n, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(under(n, name));
        return t ? t->getString() : "<none>";
    }
    static engine::Widget* button(RankingList* l, const char* name) {
        return dynamic_cast<engine::Widget*>(under(l->getLayout(), name));
    }
    // Calls the handler directly with Began and then Ended, the sequence of a finished tap, so the
    // button's position plays no part. The frame afterwards lets the new request go out.
    void choose(RankingList* l, const char* name) {
        l->MenuBtnTouchEvent(button(l, name), engine::Widget::TouchEventType::Began);
        l->MenuBtnTouchEvent(button(l, name), engine::Widget::TouchEventType::Ended);
        runFrames(1);
    }
    engine::RefPtr<engine::Node> probe;
    std::vector<std::string> jumps;
    std::vector<engine::RefPtr<engine::Node>> added;
};

TEST_F(RankingListTest, OpensOnChipsAndFillsTheRowsAndTheOwnPlace) {
    RankingList* l = open();
    ASSERT_EQ(sent(RankingList::kPage).size(), 1u);
    const std::string body = http->at(sent(RankingList::kPage)[0]).exchange.body;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // check; the md5 value itself isn't compared.
    EXPECT_EQ(body.rfind("md5=", 0), 0u);
    EXPECT_NE(body.find("&userCode=100234&enterType=1"), std::string::npos);
    EXPECT_EQ(l->getSelected(), "btn_chips");
    // The selected kind is shown by its button being disabled and not bright, while the list stays
    // hidden until an answer arrives.
    EXPECT_FALSE(button(l, "btn_chips")->isEnabled());
    EXPECT_FALSE(button(l, "btn_chips")->isBright());
    EXPECT_FALSE(l->getList()->isVisible());
    EXPECT_NE(l->getChildByTag(RankingList::kLoadingTag), nullptr);

    answer(RankingList::kPage, ranking(15));
    EXPECT_EQ(l->getChildByTag(RankingList::kLoadingTag), nullptr);
    EXPECT_TRUE(l->getList()->isVisible());
    const auto items = l->getList()->getItems();
    // Eleven player rows and the "other" item. Of the 15 players answered, only the first 11 find
    // a row.
    ASSERT_EQ(items.size(), 12u);
    for (int i = 0; i < 11; ++i) {
        EXPECT_TRUE(items[i]->isVisible()) << i;
        EXPECT_EQ(text(items[i], "lbl_name"), "name" + std::to_string(i));
    }
    EXPECT_EQ(text(items[0], "lbl_chips"), "98,000");
    EXPECT_EQ(items[11]->getName(), "other");
    EXPECT_TRUE(items[11]->isVisible());  // 15 rows: every item shows
    EXPECT_EQ(under(items[11], "img_frame"), nullptr);
    engine::Node* own = under(l->getLayout(), "Image_0");
    EXPECT_EQ(text(own, "lbl_no"), "NO.57");
    EXPECT_EQ(text(own, "lbl_chips"), "125,000");
    EXPECT_EQ(text(own, "lbl_name"), "player");
    // The frame's value slot carries the user code. The own-place object has none, so this is the
    // signed-in user's code, the same one the request sent.
    EXPECT_EQ(under(own, "img_frame")->getValueSlot().asString(), "100234");

    // Three rows: the rest hide, the other item too.
    choose(l, "btn_popularity");
    answer(RankingList::kPage, ranking(3, "q"));
    // Uses the item pointers taken after the first answer, so it relies on a refill keeping the
    // widgets. Items 0 to 2 stay visible, 3 to 11 must be hidden.
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->isVisible(), i < 3) << i;
}

TEST_F(RankingListTest, SwitchingKindsSendsItsTypeAndReusesEachRowsFrameAndPicture) {
    RankingList* l = open();
    answer(RankingList::kPage, ranking(11));
    // Kept so that the pointer can be compared after each switch: a refill has to update this
    // frame rather than put a new one in its place.
    engine::Node* firstFrame = under(l->getList()->getItems()[0], "img_frame");
    ASSERT_NE(firstFrame, nullptr);
    struct Step {
        const char* button;
        const char* type;
        const char* icon;
    };
    // Chips is the kind selected on opening, so it comes last, when another kind is selected and
    // choosing it is a real switch.
    for (const Step& s : std::vector<Step>{{"btn_popularity", "2", "effect/detail_likes.png"},
                                           {"btn_gifts", "3", "effect/give_gift.png"},
                                           {"btn_chips", "1", "ZQChips.png"}}) {
        SCOPED_TRACE(s.button);
        choose(l, s.button);
        EXPECT_EQ(l->getChildByTag(RankingList::kLoadingTag)->getLocalZOrder(), RankingList::kLoadingZ);
        EXPECT_FALSE(button(l, s.button)->isEnabled());
        EXPECT_FALSE(button(l, s.button)->isBright());
        int selected = 0;
        // Adds one for each disabled button. A sum of 1 shows that the kind selected before was
        // enabled again.
        for (const char* b : {"btn_chips", "btn_popularity", "btn_gifts"}) selected += !button(l, b)->isEnabled();
        EXPECT_EQ(selected, 1);
        const auto w = waiting(RankingList::kPage);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_NE(http->at(w[0]).exchange.body.find(std::string("&enterType=") + s.type), std::string::npos);
        // The type doubles as the code prefix, so each answer can be told from the one before:
        // after gifts the first row's code must be "30".
        answer(RankingList::kPage, ranking(11, s.type));
        for (engine::Widget* item : l->getList()->getItems()) {
            // The "other" item has no picture frame to count.
            if (item->getName() == "other") continue;
            engine::Node* pel = under(item, "img_pel");
            // A refill that added a frame or a face without taking the old one away would push
            // these counts to 2.
            int frames = 0, faces = 0;
            for (engine::Node* c : pel->getChildren())
                if (c->getName() == "img_frame") {
                    ++frames;
                    for (engine::Node* f : c->getChildren()) faces += f->getName() == "img_face";
                }
            EXPECT_EQ(frames, 1);
            EXPECT_EQ(faces, 1);
            auto* icon = dynamic_cast<engine::Sprite*>(under(item, "img_icon"));
            const std::string path = icon->getTexture()->getPath();
            EXPECT_NE(path.find(s.icon), std::string::npos) << path;
        }
        EXPECT_EQ(under(l->getList()->getItems()[0], "img_frame"), firstFrame);
        EXPECT_EQ(under(l->getList()->getItems()[0], "img_frame")->getValueSlot().asString(), std::string(s.type) + "0");
    }
}

TEST_F(RankingListTest, APictureTapPostsThatPlayersPanel) {
    RankingList* l = open();
    answer(RankingList::kPage, ranking(3));
    std::vector<LobbyScreens::Args> asked;
    // Replaces the player panel with a recorder that returns an empty node, so the tap is judged
    // by the arguments it passes.
    LobbyScreens::setFactory(Screen::UserInfo_Main, [&asked](const LobbyScreens::Args& a) -> engine::Node* {
        asked.push_back(a);
        return engine::Node::create();
    });
    l->AvatarClick(under(l->getList()->getItems()[2], "img_frame"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "p2");
    EXPECT_EQ(asked[0].number, 1);
    // Two steps are expected of a tap: the factory is asked with the code of row 2, "p2", and the
    // node it returns is posted once through "N_MAINADDCHILD".
    EXPECT_EQ(added.size(), 1u);
}

TEST_F(RankingListTest, EveryFailureKeepsTheListAndItsDialogGoesBackToTheRooms) {
    struct Case {
        const char* name;
        bool transport;
        std::string body;
        int type;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{"transport", true, "", DialogConnectionLost, ""},
                                           {"not JSON", false, "<html>", DialogConnectionLost, ""},
                                           {"no code", false, R"({"param":[]})", DialogConnectionLost, ""},
                                           {"refusal", false, envelope("0009", "[]", "busy"), DialogTips, "busy"}}) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the jumps are cleared here and the panel and the host's
        // calls at the end; otherwise a case would see results of the one before.
        jumps.clear();
        RankingList* l = open();
        // A good answer comes first, so that there are two rows which the failing request could
        // damage.
        answer(RankingList::kPage, ranking(2));
        choose(l, "btn_gifts");
        if (c.transport) fail(RankingList::kPage);
        else answer(RankingList::kPage, c.body);
        EXPECT_EQ(l->getChildByTag(RankingList::kLoadingTag), nullptr);
        auto d = dialogs(l);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0]->getType(), c.type);
        EXPECT_EQ(d[0]->getLocalZOrder(), RankingList::kDialogZ);
        // An empty text means no text check: the lost connection cases are told by the dialog's
        // type alone, while the refusal must show the server's own msg.
        if (*c.text) {
            EXPECT_EQ(dialogText(d[0]), c.text);
        }
        // Only the transport failure is reported as an event. A body that can't be used, or a
        // refusal, shows its dialog without one.
        EXPECT_EQ(events("RankingList"), c.transport ? 1u : 0u);
        // The list as it was.
        EXPECT_EQ(text(l->getList()->getItems()[1], "lbl_name"), "name1");
        EXPECT_TRUE(l->getList()->getItems()[1]->isVisible());
        // OK has two effects: the dialog closes, and a jump to "btn_lobby" is posted.
        l->onOK(d[0]);
        EXPECT_TRUE(dialogs(l).empty());
        EXPECT_EQ(jumps, std::vector<std::string>{"btn_lobby"});
        l->removeFromParent();
        host->clearCalls();
    }
}

TEST_F(RankingListTest, ThePanelRemovedWhileItsRequestIsOutIsNotReachedByTheReply) {
    RankingList* l = open();
    const auto w = waiting(RankingList::kPage);
    ASSERT_EQ(w.size(), 1u);
    // Counted while the panel is still attached. One less at the end means that the panel left and
    // the late reply added nothing to the root.
    const size_t children = root->getChildrenCount();
    l->removeFromParent();
    runFrames(1);
    // The reply comes anyway: nothing runs for the gone panel.
    http->fail(w[0], "late");
    runFrames(2);
    EXPECT_EQ(root->getChildrenCount(), children - 1);
    EXPECT_EQ(events("RankingList"), 0u);
}

} // namespace
