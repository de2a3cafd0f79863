// The task message list on a scripted HTTP transport: the signed request,
// its rows and end item, the row touches, and the answers that close it.
#include <string>

#include "engine/core/Log.h"
#include "engine/widgets/ListView.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/TaskLayer.h"
#include "game/social/TaskLayout.h"
#include "tests/game/social/ScriptedSocialTest.h"

namespace {

// The first row has every field a TaskLayout exposes; the second has just two, so missing keys
// must not stop a row from being built. "isDeal" "0" shows the "new" mark and "1" hides it.
const char* kTwoRows =
    R"([{"selfid":"51","theme":"Welcome","descript":"Enjoy the tables.","type":"0","isDeal":"0",)"
    R"("issueTime":"2026-12-01","exchCode":"X1","sendPeople":"System"},{"theme":"Old","isDeal":"1"}])";

class TaskLayerTest : public ScriptedSocialTest {
protected:
    // Adding the layer to the running scene is what sends its request, so after this one exchange
    // is waiting. A failed create() comes back as nullptr for the test to assert on.
    TaskLayer* open() {
        TaskLayer* t = TaskLayer::create();
        if (!t) return nullptr;
        root->addChild(t, 10);
        runFrames(1);
        return t;
    }
    // Looks the layer up under root without using an old pointer, so a test can ask whether the
    // popup is still there after it may have been destroyed.
    TaskLayer* shown() const {
        for (engine::Node* c : root->getChildren())
            if (auto* t = dynamic_cast<TaskLayer*>(c)) return t;
        return nullptr;
    }
    // Gives nullptr for the end item, which is not a TaskLayout.
    static TaskLayout* row(TaskLayer* t, size_t i) { return dynamic_cast<TaskLayout*>(t->getList()->getItem(i)); }
};

TEST_F(TaskLayerTest, TheSignedRequestItsRowsAndTheEndItem) {
    TaskLayer* t = open();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(sent("TaskLayer.asp").size(), 1u);
    const auto& request = http->at(sent("TaskLayer.asp")[0]).exchange;
    // The key stands before the user code here, the reverse of the SocialRequests bodies.
    EXPECT_EQ(request.body, "md5=" + ZQMData::getInstance()->md5key() + "&userCode=100234");
    EXPECT_EQ(request.tag, "maillist");
    EXPECT_DOUBLE_EQ(request.connectTimeout, 7);
    EXPECT_NE(t->getLoading(), nullptr);
    answer("TaskLayer.asp", envelope("0001", kTwoRows));
    EXPECT_EQ(t->getLoading(), nullptr);
    EXPECT_TRUE(t->isLoaded());
    // Two rows and the end item.
    ASSERT_EQ(t->getList()->getItems().size(), 3u);
    TaskLayout* first = row(t, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTag(), 0);
    EXPECT_EQ(row(t, 1)->getTag(), 1);
    EXPECT_EQ(dynamic_cast<engine::LabelWidget*>(under(first, "label_name"))->getString(), "Welcome");
    EXPECT_TRUE(under(first, "new")->isVisible());
    EXPECT_FALSE(under(row(t, 1), "new")->isVisible());
    EXPECT_EQ(first->getSelfid(), "51");
    EXPECT_EQ(first->getDescript(), "Enjoy the tables.");
    EXPECT_EQ(first->getType(), "0");
    EXPECT_EQ(first->getIssueTime(), "2026-12-01");
    EXPECT_EQ(first->getExchCode(), "X1");
    EXPECT_EQ(first->getSendPeople(), "System");
    // The item must be as tall as the row it wraps; comparing the two keeps the test independent
    // of the actual height.
    EXPECT_EQ(first->getContentSize().height, first->getRowWidget()->getContentSize().height);
    // The end item is a bare spacer: a fixed height and no width.
    engine::Widget* end = t->getList()->getItem(2);
    EXPECT_EQ(dynamic_cast<TaskLayout*>(end), nullptr);
    EXPECT_EQ(end->getContentSize().height, TaskLayer::kEndHeight);
    EXPECT_EQ(end->getContentSize().width, 0);
    EXPECT_EQ(t->getParamJson().front(), '[');
}

// An empty array under "0001" is a success, not a refusal, so no dialog appears.
TEST_F(TaskLayerTest, AnEmptyListHasOnlyTheEndItem) {
    TaskLayer* t = open();
    ASSERT_NE(t, nullptr);
    answer("TaskLayer.asp", envelope("0001", "[]"));
    ASSERT_EQ(t->getList()->getItems().size(), 1u);
    EXPECT_EQ(t->getList()->getItem(0)->getContentSize().height, TaskLayer::kEndHeight);
    EXPECT_TRUE(dialogs(t).empty());
}

// Touches go straight to touchEvent(), so no screen positions are involved. Began lights the row;
// Cancelled just puts the light out, while Ended also hides and disables the list. ShowView() has
// to undo both of these, or the list would come back visible but deaf to touches.
TEST_F(TaskLayerTest, ARowLightsWhileTouchedAndItsReleaseHidesTheList) {
    TaskLayer* t = open();
    ASSERT_NE(t, nullptr);
    answer("TaskLayer.asp", envelope("0001", kTwoRows));
    engine::Node* button = under(row(t, 0), "Btn_detail");
    engine::Node* light = under(row(t, 0), "Pel_light");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(light, nullptr);
    using Type = engine::Widget::TouchEventType;
    t->touchEvent(button, Type::Began);
    EXPECT_TRUE(light->isVisible());
    t->touchEvent(button, Type::Cancelled);
    EXPECT_FALSE(light->isVisible());
    EXPECT_TRUE(t->getList()->isVisible());
    t->touchEvent(button, Type::Began);
    t->touchEvent(button, Type::Ended);
    EXPECT_FALSE(light->isVisible());
    EXPECT_FALSE(t->getList()->isVisible());
    EXPECT_FALSE(t->getList()->isEnabled());
    t->ShowView();
    EXPECT_TRUE(t->getList()->isVisible());
    EXPECT_TRUE(t->getList()->isEnabled());
}

// Each answer that shows no list: its dialog's OK closes the popup.
TEST_F(TaskLayerTest, ARefusalOrAFailureClosesThePopupOnOk) {
    // events is how many network warnings the case adds; parseError is whether the log must
    // mention "HasParseError".
    struct Case {
        const char* name;
        const char* body;  // nullptr: a transport failure
        csDialogType dialog;
        const char* text;
        size_t events;
        bool parseError;
    };
    // Three outcomes are told apart. A transport failure shows the connection dialog and sends a
    // warning event; a body that is not JSON shows the same dialog but logs instead. A reply that
    // parses yet brings no list shows its own msg, even under "0001" when param is not an array.
    const Case cases[] = {
        {"refusal", R"({"code":"0009","msg":"Come back later","param":[]})", DialogTips, "Come back later", 0, false},
        {"transport", nullptr, DialogConnectionLost, "", 1, false},
        {"not json", "<html>", DialogConnectionLost, "", 0, true},
        {"no array", R"({"code":"0001","msg":"odd","param":{}})", DialogTips, "odd", 0, false},
    };
    // The host is shared by all the cases, so the expected count is carried along: 0, 1, 1, 1.
    size_t events_ = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskLayer* t = open();
        ASSERT_NE(t, nullptr);
        // Made anew for each case, so a parse error logged by one cannot satisfy the next.
        engine::LogCapture log;
        if (c.body) answer("TaskLayer.asp", c.body);
        else fail("TaskLayer.asp");
        events_ += c.events;
        EXPECT_EQ(events("TaskLayer"), events_);
        EXPECT_EQ(log.contains("HasParseError"), c.parseError);
        auto shownDialogs = dialogs(t);
        ASSERT_EQ(shownDialogs.size(), 1u);
        EXPECT_EQ(shownDialogs[0]->getType(), c.dialog);
        EXPECT_EQ(shownDialogs[0]->getLocalZOrder(), TaskLayer::kDialogZ);
        if (*c.text) {
            EXPECT_EQ(dialogText(shownDialogs[0]), c.text);
        }
        t->onOK(shownDialogs[0]);
        // The layer has to be gone from root by the end of this frame, which also leaves root
        // clear for the next case.
        runFrames(1);
        EXPECT_EQ(shown(), nullptr);
    }
    // Once a list is shown, a later failure's OK only removes its dialog.
    TaskLayer* t = open();
    answer("TaskLayer.asp", envelope("0001", kTwoRows));
    // Removing the layer drops root's reference; without this one it could be destroyed before it
    // is added back.
    engine::RefPtr<TaskLayer> hold(t);
    t->removeFromParent();
    root->addChild(t, 10);
    runFrames(1);
    // Entering the scene again sends a second request. The first has been answered, so exactly one
    // waits.
    ASSERT_EQ(waiting("TaskLayer.asp").size(), 1u);
    fail("TaskLayer.asp");
    ASSERT_EQ(dialogs(t).size(), 1u);
    t->onOK(dialogs(t)[0]);
    runFrames(1);
    // The layer stays because it already had a list to show; in the cases above the same OK closed
    // it.
    EXPECT_EQ(shown(), t);
    EXPECT_TRUE(dialogs(t).empty());
}

TEST_F(TaskLayerTest, LeavingCancelsTheRequest) {
    TaskLayer* t = open();
    ASSERT_NE(t, nullptr);
    // Counts live entries and not the size of the pending list, since a cancelled request may
    // still be listed.
    size_t live = 0;
    for (const auto& r : ZQNetWorking::getInstance()->getPending()) live += r->live ? 1 : 0;
    ASSERT_EQ(live, 1u);
    // No frame runs before the second count, so the cancelling must happen within the removal
    // itself.
    t->removeFromParent();
    live = 0;
    for (const auto& r : ZQNetWorking::getInstance()->getPending()) live += r->live ? 1 : 0;
    EXPECT_EQ(live, 0u);
}

} // namespace
