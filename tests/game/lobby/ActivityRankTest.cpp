// The tournaments popup on a scripted transport: the live rows and their
// countdown, the room picture, the prizes and their claim, the replies' faults
// and the popup's lifetime against late replies and the back key.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "game/lobby/LobbyScreens.h"
#include "game/lobby/activityRank.h"
#include "game/slot/levelDownload.h"
#include "game/social/SocialRequests.h"
#include "tests/game/social/ScriptedSocialTest.h"

namespace {

using engine::Node;

// An empty argument gives a valid reply with no rows, which the tests use to settle the first
// request when the live list does not matter.
std::string live(const std::string& rows) { return envelope("0001", "[" + rows + "]"); }
// `times` is a raw piece of JSON that brings its own leading comma, so a row can leave a time
// field out altogether, as "NoLeft" does.
std::string liveRow(const std::string& name, const std::string& times) {
    return R"({"checkpoint":"4","checkpointName":")" + name +
           R"(","jaskpot":"5000000","minBaseNum":"100","lineNum":"25")" + times + "}";
}
// The records differ in isDeal: 881 has "0" and shows its collect button, 882 has "1" and hides
// it.
const std::string kPrizes = envelope("0001", R"({"winList":[
    {"selfid":"881","checkpoint":"4","checkpointName":"Lucky Seven","score":"2","winMoney":"150000","isDeal":"0"},
    {"selfid":"882","checkpoint":"4","checkpointName":"Lucky Seven","score":"5","winMoney":"20000","isDeal":"1"}]})");

class ActivityRankTest : public ScriptedSocialTest {
protected:
    // Comes through the lobby's screen factory, as the class under that screen name. Opening
    // already sends the live list's request, so each test has to answer or fail it before asking
    // for the prizes.
    activityRank* open() {
        auto* popup = dynamic_cast<activityRank*>(LobbyScreens::create(LobbyScreens::Screen::activityRank));
        if (popup) root->addChild(popup, 4);
        runFrames(1);
        return popup;
    }
    static std::vector<engine::Widget*> rows(engine::ListView* list) { return list->getItems(); }
    static std::string textOf(Node* n, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(under(n, name));
        return t ? t->getString() : "<none>";
    }
    // A missing bar gives -1, which no real percentage can equal.
    static float bar(Node* row) {
        auto* b = dynamic_cast<engine::LoadingBar*>(under(row, "ProBar_time"));
        return b ? b->getPercent() : -1;
    }
    // Reads the node's own flag, not that of its parents, and counts a missing node as hidden.
    static bool shown(Node* n, const std::string& name) {
        Node* found = under(n, name);
        return found && found->isVisible();
    }
    // Opens the prizes tab and answers it.
    void prizes(activityRank* p, const std::string& reply) {
        // Both tabs ask the same page and differ in bigType, 0 for live and 2 for prizes. The live
        // request must therefore be settled first, or the page name would match two waiting
        // requests.
        p->_link();
        runFrames(1);
        answer("getLimitActRank.asp", reply);
    }
};

// Each row is named after its case, and the rows are checked by index in the order sent, at zero,
// one and two seconds.
TEST_F(ActivityRankTest, LiveRowsAndTheirCountdownAsOneTable) {
    activityRank* p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(waiting("getLimitActRank.asp").size(), 1u);
    EXPECT_EQ(http->at(waiting("getLimitActRank.asp")[0]).exchange.body,
              "userCode=100234&bigType=0&md5=" + ZQMData::getInstance()->md5key());
    answer("getLimitActRank.asp",
           live(liveRow("Over", R"(,"continueTime":"3600","residualTime":"0")") + "," +
                liveRow("Ninety", R"(,"continueTime":"3600","residualTime":"91")") + "," +
                liveRow("Hour", R"(,"continueTime":"7200","residualTime":"3601")") + "," +
                liveRow("NoLength", R"(,"continueTime":"0","residualTime":"50")") + "," +
                liveRow("NoLeft", R"(,"continueTime":"3600")") + "," +
                liveRow("Ending", R"(,"continueTime":"3600","residualTime":"2")")));
    auto r = rows(p->getLiveList());
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(textOf(r[1], "lbl_scores"), "5,000,000");
    // The minimum bet is minBaseNum times lineNum: 100 * 25 = 2500, shown without a separator,
    // unlike the prize above.
    EXPECT_EQ(textOf(r[1], "_min_bet_nb"), "2500");
    EXPECT_EQ(textOf(r[1], "_check_name"), "Ninety");
    EXPECT_FALSE(shown(r[1], "_moreinfo_nor"));
    EXPECT_FALSE(r[0]->isVisible());
    // Hiding alone would leave a gap in the list, so an ended row also gives up its height.
    EXPECT_EQ(r[0]->getContentSize().height, 0);
    advance(1.0);
    EXPECT_EQ(textOf(r[1], "lbl_time"), "01:30");
    // The bar shows the share already elapsed: with 90 of 3600 seconds left it stands at 97.5.
    EXPECT_FLOAT_EQ(bar(r[1]), (3600 - 90) / 3600.0f * 100);
    // Minutes are not carried into hours: 3601 seconds less one is 3600, shown as 60:00.
    EXPECT_EQ(textOf(r[2], "lbl_time"), "60:00");
    // A length of 0 cannot be divided by, so the bar must read full.
    EXPECT_FLOAT_EQ(bar(r[3]), 100);
    EXPECT_EQ(textOf(r[4], "lbl_time"), "00:00");  // the layout's own text: not counted
    EXPECT_FLOAT_EQ(bar(r[4]), 0);
    // Without residualTime no countdown value is stored on the row, which keeps it visible instead
    // of letting it end at once.
    EXPECT_TRUE(r[4]->getValueSlot().isNull());
    EXPECT_TRUE(r[5]->isVisible());
    // "Ending" started with 2 seconds: one left after the first step, none after this one, so it
    // must fold away while its neighbours go on.
    advance(1.0);
    EXPECT_FALSE(r[5]->isVisible());
    EXPECT_EQ(r[5]->getContentSize().height, 0);
    EXPECT_TRUE(r[1]->isVisible());
    EXPECT_EQ(textOf(r[1], "lbl_time"), "01:29");
}

TEST_F(ActivityRankTest, ARoomPictureEntersThatRoomAtAnyTable) {
    // Room 4 needs a known level path for the rest to mean anything, so this is checked before the
    // popup is opened.
    ASSERT_FALSE(SlotFunction::getLevelPath(4).empty());
    activityRank* p = open();
    answer("getLimitActRank.asp", live(liveRow("Lucky Seven", R"(,"continueTime":"3600","residualTime":"1800")")));
    Node* picture = under(rows(p->getLiveList())[0], "level_picture");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(dynamic_cast<engine::Widget*>(picture), nullptr);
    advance(0.1);
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(picture));
    runFrames(1);
    ASSERT_EQ(root->getScreenMode(), GameScene::ModeLevelLoader);
    auto* loader = dynamic_cast<levelDownload*>(root->getCurrentScreen());
    ASSERT_NE(loader, nullptr);
    // The level comes from the row's checkpoint, "4"; the table code "-1" asks for no particular
    // table.
    EXPECT_EQ(loader->getLevel(), 4);
    EXPECT_EQ(loader->getTableCode(), "-1");
}

// Four replies on two tabs make eight runs, and both lists must treat a bad reply alike.
TEST_F(ActivityRankTest, ListRepliesAsOneTableOverBothLists) {
    struct Case {
        const char* name;
        bool fail;
        std::string body;
        int dialogZ;       // -1: none
        bool okClosesPopup;
        std::string text;
        // Compared as differences, because the host's totals carry over from one run to the next.
        size_t toasts, events;
    } cases[] = {
        {"transport", true, "", -1, false, "", 0, 1},
        {"not json", false, "<html>", activityRank::kParseDialogZ, true, "", 0, 0},
        {"refused", false, envelope("0009", "[]", "Busy"), activityRank::kDialogZ, true, "Busy", 0, 0},
        {"array", false, "[1,2]", -1, false, "", 1, 0},
    };
    for (bool prizesTab : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (prizesTab ? " prizes" : " live"));
            const size_t toastsBefore = host->countOf("showShareResultToast");
            const size_t eventsBefore = events("activityRank");
            activityRank* p = open();
            // OK may take the popup off the scene, and its parent is read afterwards.
            engine::RefPtr<activityRank> hold(p);
            // The live list gets an empty but valid answer first, so that the bad reply meets the
            // prizes request.
            if (prizesTab) {
                answer("getLimitActRank.asp", live(""));
                p->_link();
                runFrames(1);
            }
            if (c.fail) fail("getLimitActRank.asp");
            else answer("getLimitActRank.asp", c.body);
            EXPECT_EQ(host->countOf("showShareResultToast") - toastsBefore, c.toasts);
            EXPECT_EQ(events("activityRank") - eventsBefore, c.events);
            // The busy overlay must go after every kind of reply; left in place it would block the
            // popup.
            EXPECT_EQ(p->getChildByTag(activityRank::kLoadingTag), nullptr);
            auto d = dialogs(p);
            // A transport failure leaves just an event and an array just a toast; the popup stays
            // open in both cases.
            if (c.dialogZ < 0) {
                EXPECT_TRUE(d.empty());
            } else {
                ASSERT_EQ(d.size(), 1u);
                EXPECT_EQ(d[0]->getType(), DialogConnectionLost);
                EXPECT_EQ(d[0]->getLocalZOrder(), c.dialogZ);
                if (!c.text.empty()) {
                    EXPECT_EQ(dialogText(d[0]), c.text);
                }
                d[0]->okTouchcallback(d[0], engine::Widget::TouchEventType::Ended);
                runFrames(1);
                EXPECT_EQ(p->getParent() == nullptr, c.okClosesPopup);
            }
            if (p->getParent()) p->removeFromParent();
            // Holds whether OK closed the popup or the line above removed it: leaving the scene
            // must drop the back-key entry either way.
            EXPECT_EQ(root->getKeyListenerCount(), 0u);
        }
}

TEST_F(ActivityRankTest, PrizesListTheirButtonsAndAnEmptyListShowsThePicture) {
    activityRank* p = open();
    answer("getLimitActRank.asp", live(""));
    prizes(p, kPrizes);
    EXPECT_EQ(http->at(sent("getLimitActRank.asp").back()).exchange.body,
              "userCode=100234&bigType=2&md5=" + ZQMData::getInstance()->md5key());
    EXPECT_TRUE(shown(p->getRoot(), "_win_layer_show"));
    EXPECT_FALSE(under(p->getRoot(), "_live_layer_show")->isVisible());
    auto r = rows(p->getPrizeList());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(textOf(r[0], "_rank_money"), "150,000");
    EXPECT_EQ(textOf(r[0], "_ranking"), "2");
    EXPECT_TRUE(shown(r[0], "_get_money"));
    EXPECT_FALSE(shown(r[1], "_get_money"));
    EXPECT_NE(under(r[0], "level_picture"), nullptr);
    EXPECT_FALSE(shown(p->getRoot(), "_actramk_female_"));

    // Asks again on the same popup, so the two earlier rows must give way to the empty picture.
    prizes(p, envelope("0001", R"({"winList":[]})"));
    EXPECT_TRUE(shown(p->getRoot(), "_actramk_female_"));
    EXPECT_TRUE(shown(p->getRoot(), "_no_reward"));
    // Going back to the live tab has to hide the picture and its text, or they would lie over the
    // live rows.
    p->liveShow(nullptr, engine::Widget::TouchEventType::Ended);
    EXPECT_FALSE(shown(p->getRoot(), "_actramk_female_"));
    EXPECT_FALSE(shown(p->getRoot(), "_no_reward"));
}

// Three claims in a row on one popup: refused, credited, then a broken transport. The button's
// state and the event count carry over between them.
TEST_F(ActivityRankTest, ACollectCreditsOnceAndARefusalKeepsTheButton) {
    activityRank* p = open();
    answer("getLimitActRank.asp", live(""));
    prizes(p, kPrizes);
    auto* collect = dynamic_cast<engine::Widget*>(under(rows(p->getPrizeList())[0], "_get_money"));
    ASSERT_NE(collect, nullptr);

    p->getRewardMoney(collect, "881");
    runFrames(1);
    ASSERT_EQ(waiting("mailOperate.asp").size(), 1u);
    EXPECT_EQ(http->at(waiting("mailOperate.asp")[0]).exchange.body, SocialRequests::mailOperate("881"));
    answer("mailOperate.asp", envelope("0011", "[]", "Not yours"));
    auto d = dialogs(p);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->getType(), DialogTips);
    EXPECT_EQ(dialogText(d[0]), "Not yours");
    // The refused record is still open, so the button has to stay for the second try below.
    EXPECT_TRUE(collect->isVisible());
    d[0]->okTouchcallback(d[0], engine::Widget::TouchEventType::Ended);
    runFrames(1);
    EXPECT_TRUE(dialogs(p).empty());
    EXPECT_EQ(p->getParent(), root);  // only the dialog went

    p->getRewardMoney(collect, "881");
    runFrames(1);
    answer("mailOperate.asp", envelope("0001", R"([{"totalMoney":"275000"}])"));
    // The reply's total becomes the new balance. The row itself stays in the list; only its button
    // goes.
    EXPECT_EQ(ZQMData::getInstance()->money, 275000);
    EXPECT_FALSE(collect->isVisible());
    EXPECT_EQ(rows(p->getPrizeList()).size(), 2u);

    p->getRewardMoney(collect, "882");
    runFrames(1);
    fail("mailOperate.asp");
    d = dialogs(p);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->getType(), DialogConnectionLost);
    // The count covers the whole test, so the refusal and the credit must have reported nothing.
    EXPECT_EQ(events("activityRank"), 1u);
}

// A list request and a claim are both out when the popup closes; their replies arrive when nobody
// is left to take them.
TEST_F(ActivityRankTest, CloseWithAListAndAClaimOutThenBothReplies) {
    activityRank* p = open();
    answer("getLimitActRank.asp", live(""));
    prizes(p, kPrizes);
    auto* collect = dynamic_cast<engine::Widget*>(under(rows(p->getPrizeList())[0], "_get_money"));
    p->getRewardMoney(collect, "881");
    p->link();
    runFrames(1);
    // The indices are taken before the close, so both requests can still be answered once the
    // popup is gone.
    const auto out = http->waiting();
    ASSERT_EQ(out.size(), 2u);
    // The busy overlay takes every tap; the close must hold against late replies all the same.
    p->removeChildByTag(activityRank::kLoadingTag);
    ASSERT_TRUE(engine::InputSimulator::tap("btn_close"));
    runFrames(1);
    // Searches the scene by class instead of reading `p`, which is not held here and may already
    // be freed.
    for (Node* c : root->getChildren()) EXPECT_EQ(dynamic_cast<activityRank*>(c), nullptr);
    EXPECT_EQ(root->getKeyListenerCount(), 0u);
    // Both requests get the same credit, so whichever one still reached the popup's claim handling
    // would change the balance to 5.
    for (size_t i : out) http->respond(i, 200, envelope("0001", R"([{"totalMoney":"5"}])"));
    runFrames(3);
    EXPECT_EQ(ZQMData::getInstance()->money, 1000);  // the claim's late reply reached nobody
    engine::InputSimulator::backKey();  // no entry of the popup is left
    runFrames(1);
}

TEST_F(ActivityRankTest, BackKeyClosesOnce) {
    activityRank* p = open();
    // Keeps the popup alive after the key closes it, so that its missing parent can be checked.
    engine::RefPtr<activityRank> hold(p);
    EXPECT_EQ(root->getKeyListenerCount(), 1u);
    engine::InputSimulator::backKey();
    runFrames(1);
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_EQ(root->getKeyListenerCount(), 0u);
}

} // namespace
