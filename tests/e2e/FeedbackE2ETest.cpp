// Rating and feedback end to end: the lobby queue's rate-us dialog, the room
// panel's feedback menu item and a level spin's rate-us step, against
// "feedback.asp" of the in-process server over loopback.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/net/HttpClient.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "game/economy/feedback.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/lobby/CustomsScene.h"
#include "game/slot/Slot.h"
#include "game/ui/csDialog.h"
#include "testserver/FeedbackPages.h"
#include "testserver/LobbyPages.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/TableE2ESupport.h"
#include "tests/support/TestHost.h"

namespace {

using engine::InputSimulator;
using testserver::FeedbackPages;
using testserver::LobbyPages;

// Each fixture fixes the login answer through its constructor, and the tests then drive the real
// dialogs by simulated taps. What the game did is read from three places: the requests the server
// recorded, the live scene nodes and the shared ZQMData. Requests are told apart by their "type"
// field: the tests expect 3 when the rating dialog loads, 2 for a star button, 4 for a close, 5
// for the subject list and 6 for a submitted form. Scene and network work moves on while a test
// pumps frames, so answers are waited for with pumpUntil before they are checked.
class FeedbackE2E : public TableE2E {
protected:
    FeedbackE2E(const char* device, LobbyPages::Overrides login) : TableE2E(device), login_(login) {}
    void installMore() override {
        host = std::make_unique<TestHost>();
        lobbyPages = LobbyPages::install(server);  // after the accounts: it takes over the login page
        lobbyPages->shareAccounts(accounts);
        // The constructor has stored login_ by the time this virtual hook can run, so the chosen
        // login answer is in place before a test body starts.
        lobbyPages->set(login_);
        feedback = FeedbackPages::install(server);
        spins = testserver::SpinHandlers::install(server);
    }
    void TearDown() override {
        // The host goes first, while the table and server of the base fixture still exist.
        host.reset();
        TableE2E::TearDown();
    }
    CustomsScene* lobby() const { return dynamic_cast<CustomsScene*>(root->getCurrentScreen()); }
    template <class T>
    T* onLobby() const {
        // Null while another screen is current as well as when the lobby has no such child, so a
        // wait can poll this before the lobby is up.
        return lobby() ? childOf<T>(lobby()) : nullptr;
    }
    // The "feedback.asp" requests of `type`, in order.
    std::vector<testserver::RecordedRequest> posts(int type) const {
        // The list is cumulative for the whole test, so a second request of the same type shows as
        // size 2, not as a fresh 1.
        std::vector<testserver::RecordedRequest> out;
        for (const auto& r : server.requests()) {
            if (r.route != "feedback.asp") continue;
            for (const auto& [k, v] : r.form)
                if (k == "type" && v == std::to_string(type)) out.push_back(r);
        }
        return out;
    }
    static std::string valueOf(const testserver::RecordedRequest& r, const std::string& key) {
        for (const auto& [k, v] : r.form)
            if (k == key) return v;
        return "<none>";
    }
    // The room panel's menu, then its feedback item, as a finger would.
    void tapMenuFeedback() {
        advance(1.5);  // the room panel fades in
        // A failed ASSERT returns from this helper only, and the test body goes on. Callers
        // therefore check for the dialog they expect straight afterwards.
        ASSERT_TRUE(InputSimulator::tap("btn_Setting"));
        runFrames(1);
        ASSERT_TRUE(InputSimulator::tap("feedback"));
        runFrames(1);
    }
    static std::string textOf(engine::Node* under, const char* name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(under, name));
        return t ? t->getString() : "<none>";
    }
    static csDialog* dialogOn(engine::Node* n) { return childOf<csDialog>(n); }

    std::unique_ptr<TestHost> host;
    std::shared_ptr<LobbyPages> lobbyPages;
    std::shared_ptr<FeedbackPages> feedback;
    std::shared_ptr<testserver::SpinHandlers> spins;

private:
    LobbyPages::Overrides login_;
};

LobbyPages::Overrides firstLogin() {
    LobbyPages::Overrides o;
    o.firstLogin = true;
    return o;
}

// A first login ("isFirst" 1): the rate-us dialog follows the ads.
class RatingE2E : public FeedbackE2E, public ::testing::WithParamInterface<const char*> {
protected:
    RatingE2E() : FeedbackE2E("e2e-feedback-rating", firstLogin()) {}
};

TEST_P(RatingE2E, EachButtonClosesTheDialogAndMovesTheQueueOnOnce) {
    const std::string button = GetParam();
    feedbackdialog* dialog = nullptr;
    // The dialog is looked up again on every poll, and the wait also needs isLoaded(), because the
    // amount checked below comes with the answer and not with the node.
    ASSERT_TRUE(pumpUntil([&] { return (dialog = onLobby<feedbackdialog>()) && dialog->isLoaded(); }, 10));
    EXPECT_EQ(dialog->getLocalZOrder(), 5);
    EXPECT_EQ(dialog->getAmount(), "2000");
    EXPECT_EQ(textOf(dialog, "_feedMoney_"), "2000");
    ASSERT_EQ(posts(3).size(), 1u);
    // Two entries behind the rating: one step runs the first, a second would run the next.
    int firstRan = 0, secondRan = 0;
    lobby()->addCallbackList({"probe1", [&firstRan] { ++firstRan; }}, false);
    lobby()->addCallbackList({"probe2", [&secondRan] { ++secondRan; }}, false);

    ASSERT_TRUE(InputSimulator::tap(button));
    ASSERT_TRUE(pumpUntil([&] { return onLobby<feedbackdialog>() == nullptr; }, 10));
    // The extra second gives a wrongly repeated queue step time to show up in secondRan.
    advance(1.0);
    EXPECT_EQ(firstRan, 1);
    EXPECT_EQ(secondRan, 0);
    // An entry keeps its place while it is the current step. probe1 has run but nothing moves the
    // queue past it, so both names are still listed and probe2 has not started.
    EXPECT_EQ(lobby()->getQueueNames(), (std::vector<std::string>{"probe1", "probe2"}));

    // Closing is reported as type 4 and the two star buttons share type 2, where "buttonType"
    // separates them: 1 for starts_five, 0 for starts_four.
    const int type = button == "btn_close" ? 4 : 2;
    ASSERT_EQ(posts(type).size(), 1u);
    const auto sent = posts(type)[0];
    EXPECT_EQ(valueOf(sent, "userCode"), ZQMData::getInstance()->userCode);
    // The signature has to be the last field of the form.
    EXPECT_EQ(sent.form.back().key, "md5");
    if (type == 2) {
        EXPECT_EQ(valueOf(sent, "buttonType"), button == "starts_five" ? "1" : "0");
    }
    // The signed choice is credited once, and its balance is the game's.
    EXPECT_EQ(feedback->credits(), 1);
    EXPECT_EQ(ZQMData::getInstance()->money, 127000);
    // The buttons part ways here: starts_five calls the host's "ShowRemark", starts_four opens
    // feedbackBook on the lobby, and btn_close does neither.
    EXPECT_EQ(host->countOf("ShowRemark"), button == "starts_five" ? 1u : 0u);
    EXPECT_EQ(onLobby<feedbackBook>() != nullptr, button == "starts_four");
}

INSTANTIATE_TEST_SUITE_P(Buttons, RatingE2E, ::testing::Values("starts_five", "starts_four", "btn_close"));

// The login's "isFristFeedback" 1: the menu item's first use is the rate-us dialog.
class MenuRatingE2E : public FeedbackE2E {
protected:
    MenuRatingE2E() : FeedbackE2E("e2e-feedback-menu", {}) {}
};

TEST_F(MenuRatingE2E, TheMenuItemOpensTheRateUsDialogOnceThenTheSubjectForm) {
    ASSERT_TRUE(ZQMData::getInstance()->firstFeedback);
    tapMenuFeedback();
    feedbackIndex* index = onLobby<feedbackIndex>();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->getLocalZOrder(), 5);
    // The flag drops as soon as the dialog opens, before any answer is given, so closing it
    // without a rating still uses up the first time.
    EXPECT_FALSE(ZQMData::getInstance()->firstFeedback);
    ASSERT_TRUE(pumpUntil([&] { return textOf(index, "_feedMoney_") == "2000"; }, 10));
    ASSERT_TRUE(InputSimulator::tap("btn_close"));
    ASSERT_TRUE(pumpUntil([&] { return onLobby<feedbackIndex>() == nullptr; }, 10));
    EXPECT_EQ(posts(4).size(), 1u);
    EXPECT_EQ(ZQMData::getInstance()->money, 127000);

    // The same taps now lead to the other form, since the choice hangs on firstFeedback, which the
    // first pass cleared.
    tapMenuFeedback();
    EXPECT_EQ(onLobby<feedbackIndex>(), nullptr);
    EXPECT_NE(onLobby<feedbackLayer>(), nullptr);
}

// The login's "isFristFeedback" 0: the menu item opens the subject form.
LobbyPages::Overrides feedbackGiven() {
    LobbyPages::Overrides o;
    o.feedbackGiven = true;
    return o;
}

class SubjectFormE2E : public FeedbackE2E {
protected:
    SubjectFormE2E() : FeedbackE2E("e2e-feedback-subject", feedbackGiven()) {}
    static engine::Node* row(engine::Node* node, int tag) {
        // Depth-first search. The tag counts only on a Button, so a container or label that
        // happens to carry the same tag is passed over and its children are still searched.
        for (engine::Node* c : node->getChildren()) {
            if (dynamic_cast<engine::Button*>(c) && c->getTag() == tag) return c;
            if (engine::Node* found = row(c, tag)) return found;
        }
        return nullptr;
    }
};

TEST_F(SubjectFormE2E, TheFormListsTheServersSubjectsAndSendsTheChosenOneWithTheText) {
    ASSERT_FALSE(ZQMData::getInstance()->firstFeedback);
    tapMenuFeedback();
    EXPECT_EQ(onLobby<feedbackIndex>(), nullptr);
    feedbackLayer* form = onLobby<feedbackLayer>();
    ASSERT_NE(form, nullptr);
    // Holds a reference so that getParent() can still be read at the end, after the form has left
    // the lobby.
    engine::RefPtr<engine::Node> held(form);
    EXPECT_EQ(form->getLocalZOrder(), 5);
    ASSERT_TRUE(pumpUntil([&] { return !form->getSubjects().empty(); }, 10));
    // Entry 0 is the prompt and not a real subject, which is why submitting with it selected is
    // refused below.
    EXPECT_EQ(form->getSubjects(), (std::vector<std::string>{"Choose a subject", "Payment", "Bug"}));
    EXPECT_EQ(textOf(form, "text_select"), "Choose a subject");
    EXPECT_EQ(form->getChildByTag(feedbackLayer::kBusyTag), nullptr);

    // No subject chosen: the "feedselect" message, nothing sent, and the form stays.
    ASSERT_TRUE(InputSimulator::tap("btn_submit"));
    runFrames(1);
    ASSERT_NE(dialogOn(form), nullptr);
    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    runFrames(1);
    EXPECT_EQ(dialogOn(form), nullptr);
    EXPECT_TRUE(posts(6).empty());

    ASSERT_TRUE(InputSimulator::tap("btn_select"));
    runFrames(1);
    ASSERT_NE(form->getList(), nullptr);
    // Row tags follow the index in getSubjects(): 0 is the prompt, 1 "Payment" and 2 "Bug".
    engine::Node* bug = row(form->getList(), 2);
    ASSERT_NE(bug, nullptr);
    InputSimulator::tapAt(InputSimulator::centreOf(bug));
    runFrames(1);
    EXPECT_EQ(form->getList(), nullptr);
    EXPECT_EQ(textOf(form, "text_select"), "Bug");
    auto* content = dynamic_cast<engine::TextField*>(SlotFunction::seekNodeByName(form, "text_content"));
    ASSERT_NE(content, nullptr);
    // Space, &, = and + all have a meaning in form encoding, and the last two bytes are one UTF-8
    // character. Without proper escaping the text would be cut at the & or come back changed.
    content->setString("a b&c=d+\xC3\xA9");
    ASSERT_TRUE(InputSimulator::tap("btn_submit"));
    ASSERT_TRUE(pumpUntil([&] { return dialogOn(form) != nullptr; }, 10));
    ASSERT_EQ(feedback->submissions().size(), 1u);
    const FeedbackPages::Submission got = feedback->submissions()[0];
    EXPECT_EQ(got.type, 6);
    EXPECT_EQ(got.userCode, ZQMData::getInstance()->userCode);
    EXPECT_EQ(got.subject, "Bug");
    EXPECT_EQ(got.content, "a b&c=d+\xC3\xA9");
    EXPECT_EQ(ZQMData::getInstance()->money, 129000);
    EXPECT_EQ(textOf(dialogOn(form), "txt_content"), "Thank you for your feedback.");
    // Confirming the thank-you message takes the form away too, unlike the "feedselect" message
    // above, whose button closes just the message.
    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    runFrames(1);
    EXPECT_EQ(form->getParent(), nullptr);
}

TEST_F(SubjectFormE2E, ALateListReachesNoFormThatLeftAndASilentServerKeepsTheFormBusy) {
    // A form leaves the stage (as when the lobby goes) before its list comes.
    server.setPageFault("feedback.asp", testserver::Fault::delay(0.3));
    tapMenuFeedback();
    feedbackLayer* late = onLobby<feedbackLayer>();
    ASSERT_NE(late, nullptr);
    // Keeps the removed form alive, so the checks below can show that the late answer left it
    // untouched.
    engine::RefPtr<engine::Node> heldLate(late);
    ASSERT_TRUE(pumpUntil([&] { return posts(5).size() == 1; }, 10));
    late->removeFromParent();
    // Nothing pending means the request is over; the two frames after it let any leftover callback
    // run before the form is inspected.
    ASSERT_TRUE(pumpUntil([] { return engine::HttpClient::getInstance()->pendingCount() == 0; }, 10));
    runFrames(2);
    EXPECT_TRUE(late->getSubjects().empty());
    EXPECT_EQ(dialogOn(late), nullptr);
    EXPECT_EQ(onLobby<feedbackLayer>(), nullptr);

    feedback->setFeedbackFault(FeedbackPages::Fault::Silent);
    tapMenuFeedback();
    feedbackLayer* form = onLobby<feedbackLayer>();
    ASSERT_NE(form, nullptr);
    // Two, because the request of the form that left is still in the record.
    ASSERT_TRUE(pumpUntil([&] { return posts(5).size() == 2; }, 10));
    runFrames(10);
    EXPECT_NE(form->getChildByTag(feedbackLayer::kBusyTag), nullptr);
    // The busy overlay takes every touch while the list is out.
    ASSERT_TRUE(InputSimulator::tap("btn_close"));
    runFrames(2);
    // The tap landed on the overlay, so the form is still on the lobby.
    EXPECT_EQ(form->getParent(), lobby());
}

// A level: a spin answer with "isShowFeedback" 1 puts the rate-us step in the queue.
class SpinFeedbackE2E : public FeedbackE2E {
protected:
    SpinFeedbackE2E() : FeedbackE2E("e2e-feedback-spin", {}) {}
};

TEST_F(SpinFeedbackE2E, ASpinAnswerAsksForARatingAndTheQueueGoesOnOnceItCloses) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    int finished = 0;
    engine::RefPtr<engine::Node> watcher(engine::Node::create());
    ZQNotification::add(watcher.get(), [&finished](engine::Ref*) { ++finished; }, "N_SLOTFINISHCALLBACK");
    testserver::SpinHandlers::Result answer(testserver::SpinHandlers::Result::Kind::Loss);
    // The spin itself is a plain loss, so the rating step comes from this extra field and not from
    // a win.
    answer.extra = {{"isShowFeedback", 1}};
    spins->push(answer);
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
    feedbackIndex* step = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        // Here the dialog hangs on the table and is found by its tag; onLobby() would give null
        // because the lobby is not the current screen.
        step = dynamic_cast<feedbackIndex*>(slot->getChildByTag(feedbackIndex::kSlotTag));
        return step != nullptr;
    }, 15));
    EXPECT_EQ(step->getLocalZOrder(), feedbackIndex::kSlotZ);
    EXPECT_EQ(slot->getQueue().current(), "feedback");
    ASSERT_TRUE(pumpUntil([&] { return textOf(step, "_feedMoney_") == "2000"; }, 10));
    advance(2.0);  // the dialog holds the queue
    EXPECT_EQ(slot->getQueue().current(), "feedback");
    EXPECT_FALSE(slot->isSpinButtonEnabled());
    // Earlier steps may already have sent the notification, so the checks below count from here.
    const int before = finished;

    ASSERT_TRUE(InputSimulator::tap("btn_close"));
    ASSERT_TRUE(pumpUntil([&] { return slot->getChildByTag(feedbackIndex::kSlotTag) == nullptr; }, 10));
    EXPECT_EQ(finished, before + 1);
    ASSERT_TRUE(pumpUntil([&] { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; }, 10));
    // Counted again once the queue has reached "TypeFinish": closing the dialog sends one
    // notification in all, and a second would move the queue on twice.
    EXPECT_EQ(finished, before + 1);
    EXPECT_EQ(posts(4).size(), 1u);
    EXPECT_EQ(ZQMData::getInstance()->money, 127000);
    // The callback refers to the local `finished`, so it is taken off before that variable goes
    // out of scope.
    ZQNotification::removeAll(watcher.get());
}

} // namespace
