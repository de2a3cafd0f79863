/*
 * Plain rule tests check the request bodies, the shuffle of the reasons and the submit rule
 * without a scene; the other tests drive the popups through taps and direct calls on a scripted
 * transport. A request either meets a rule set with when() or stays in waiting() until the test
 * answers it, and frames have to run before the reply takes effect. All feedback requests go to
 * one page, so the fixture tells them apart by the type in their bodies. For the same reason tests
 * swap the rules between opening a popup and acting in it. Popups are held by the test unless
 * their destruction is part of the check.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/input/InputSimulator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/Widget.h"
#include "game/economy/feedback.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/LobbyScreens.h"
#include "game/ui/csDialog.h"
#include "tests/game/economy/EconomyTestSupport.h"

namespace {

using engine::InputSimulator;
using engine::ScriptedHttpTransport;
using Screen = LobbyScreens::Screen;

// The key order differs by type: 1 and 6 start with type and carry the typed texts, the others
// start with userCode. The signature closes each body.
TEST(FeedbackRulesTest, BodiesKeepTheirKeyOrderEncodeTypedTextsOnceAndEndWithTheSignature) {
    FeedbackRules::Form typed;
    typed.userName = "a b&c=d+é";
    typed.subject = "Bug,Other";
    typed.content = "a b&c=d+é";
    FeedbackRules::Form four;
    FeedbackRules::Form five;
    five.button = 1;
    // One pass of encoding turns the space into %20 and the two UTF-8 bytes of é into %C3%A9. A
    // second pass would turn %20 into %2520, which the exact comparison would catch.
    const std::string enc = "a%20b%26c%3Dd%2B%C3%A9";
    const struct {
        int type;
        FeedbackRules::Form form;
        std::string body;
    } cases[] = {
        {1, typed, "type=1&userCode=7&userName=" + enc + "&feedbackSubject=Bug%2COther&content=" + enc + "&md5=K"},
        {2, five, "userCode=7&type=2&buttonType=1&md5=K"},
        {2, four, "userCode=7&type=2&buttonType=0&md5=K"},
        {3, {}, "userCode=7&type=3&md5=K"},
        {4, {}, "userCode=7&type=4&md5=K"},
        {5, {}, "userCode=7&type=5&md5=K"},
        {6, typed, "type=6&userCode=7&userName=" + enc + "&feedbackSubject=Bug%2COther&content=" + enc + "&md5=K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(FeedbackRules::body(c.type, "7", "K", c.form), c.body);
    }
}

// For n items the position p runs from 1 to n - 2, and each step swaps item p with a drawn one in
// [0, p + 1). The last index is never drawn or swapped, which keeps "other" at the end.
TEST(FeedbackRulesTest, ShuffleKeepsTheLastInPlaceAndFollowsTheGenerator) {
    // Worked by hand: draws 0 (p=1 of [0,2)), 2 (p=2 of [0,3)), 1 (p=3 of [0,4)).
    std::vector<int> draws = {0, 2, 1};
    size_t at = 0;
    // Records the bound passed to each draw, so the test proves the ranges as well as the
    // resulting order.
    std::vector<int> seen;
    auto scripted = [&](int n) {
        seen.push_back(n);
        return draws[at++];
    };
    // [0 1 2 3 4] -p1 swap(1,0)-> [1 0 2 3 4] -p2 swap(2,2)-> same -p3 swap(3,1)-> [1 3 2 0 4]
    EXPECT_EQ(FeedbackRules::shuffled(5, scripted), (std::vector<int>{1, 3, 2, 0, 4}));
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
    // With two items p would run from 1 to 0, so nothing is drawn; the generator passed here fails
    // the test if it is called at all.
    EXPECT_EQ(FeedbackRules::shuffled(2, [](int) -> int { ADD_FAILURE() << "no draw for two items"; return 0; }),
              (std::vector<int>{0, 1}));
    // Two seeds of the engine's generator give two orders, "other" last in both.
    auto seeded = [](uint32_t seed) {
        // The generator is shared state. Seeding it right before each shuffle makes the order
        // depend on the seed alone, so seed 1 gives the same order again after seed 2 was used.
        engine::Random::seed(seed);
        return FeedbackRules::shuffled(8, feedback_itemselect::myrandom);
    };
    const std::vector<int> a = seeded(1), b = seeded(2);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.back(), 7);
    EXPECT_EQ(b.back(), 7);
    EXPECT_EQ(seeded(1), a);
}

// Each reason is a pair: selected, and whether it is "other". The last selected one decides. If it
// is "other", the text needs at least two characters, so "s" fails and "so" passes; if it is an
// ordinary reason, an empty text is accepted. With nothing selected the text does not help.
TEST(FeedbackRulesTest, TheLastSelectedReasonDecides) {
    using R = FeedbackRules::Reason;
    const struct {
        const char* name;
        std::vector<R> reasons;
        const char* text;
        bool ok;
    } cases[] = {
        {"other alone, empty", {{false, false}, {true, true}}, "", false},
        {"other alone, s", {{false, false}, {true, true}}, "s", false},
        {"other alone, so", {{false, false}, {true, true}}, "so", true},
        {"a reason, then other empty", {{true, false}, {true, true}}, "", false},
        {"a reason alone", {{true, false}, {false, true}}, "", true},
        {"nothing selected", {{false, false}, {false, true}}, "so", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FeedbackRules::check(c.reasons, c.text), c.ok);
    }
}

class FeedbackTest : public economytest::PopupTest {
protected:
    void TearDown() override {
        // The observers capture local variables of a test that has already returned. They have to
        // go before the held popups are released, because a popup's destructor can post the
        // notification they listen to.
        ZQNotification::removeAll(&watch);
        // Popups are released while the host and the engine are still up; the base teardown takes
        // those away.
        holds.clear();
        PopupTest::TearDown();
    }
    // Counts over the transport's whole record. Clearing the rules does not reset it, so a test
    // that opens two popups sees the sum of both.
    size_t posts(int type) const {
        size_t n = 0;
        for (const auto& r : transport->records())
            if (r.exchange.url.find("feedback.asp") != std::string::npos && bodyType(r.exchange.body) == type) ++n;
        return n;
    }
    // The search is case-sensitive, so "buttonType=" does not match "type=". In
    // "userCode=7&type=2&buttonType=1" it finds the 2; the 5 skips the length of "type=". A body
    // without a type gives 0.
    static int bodyType(const std::string& body) {
        const size_t at = body.find("type=");
        return at == std::string::npos ? 0 : std::atoi(body.c_str() + at + 5);
    }
    // Later matches overwrite earlier ones, so the latest body of that type remains, or an empty
    // string if none was sent.
    std::string lastBody(int type) const {
        std::string body;
        for (const auto& r : transport->records())
            if (r.exchange.url.find("feedback.asp") != std::string::npos && bodyType(r.exchange.body) == type)
                body = r.exchange.body;
        return body;
    }
    // Taps at the node's centre on screen, so the touch takes the normal input path and can be
    // caught by something lying above. A missing node ends this helper, not the calling test.
    static void release(engine::Node* root, const char* name) {
        engine::Node* node = SlotFunction::seekNodeByName(root, name);
        ASSERT_NE(node, nullptr) << name;
        InputSimulator::tapAt(InputSimulator::centreOf(node));
    }
    // Looks at direct children and returns the first of the type, so a dialog nested deeper is not
    // found.
    template <class T>
    static T* childOf(engine::Node* parent) {
        for (engine::Node* c : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    static csDialog* dialogOn(engine::Node* popup) { return childOf<csDialog>(popup); }
    // "?" stands for a missing label, which keeps it apart from a label that is there but empty.
    static std::string textOf(engine::Node* root, const char* name) {
        auto* t = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(root, name));
        return t ? t->getString() : "?";
    }
    // Held by the test unless `keep` is false, so that a closed popup can still be asked.
    engine::Node* open(Screen screen, bool keep = true) {
        engine::Node* popup = LobbyScreens::create(screen);
        EXPECT_NE(popup, nullptr);
        if (popup) root->addChild(popup, 5);
        if (popup && keep) holds.emplace_back(popup);
        runFrames(2);
        return popup;
    }
    // Adds a reference and hands the same pointer back, so a lookup can be wrapped in it. A null
    // passes through and is not stored.
    template <class T>
    T* hold(T* node) {
        if (node) holds.emplace_back(node);
        return node;
    }
    // Its address is the key under which the tests add their observers and TearDown removes them.
    economytest::Watch watch;
    std::vector<engine::RefPtr<engine::Node>> holds;
};

// The amount comes as an object with a param list, the answer to a choice as a bare array with the
// new balance. Each parser gets the form it expects, so the two are not interchangeable.
const char* kAmount = R"({"code":"0001","msg":"","param":[{"feedMoney":"2000"}]})";
const char* kChoice = R"([{"TotalMoney":"127000"}])";

TEST_F(FeedbackTest, RateUsDialogBuildsOnlyOnceItsAmountArrives) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "transport failure" : "amount");
        // Without a rule the amount request stays in waiting(), which lets the test look at the
        // dialog before its layout exists.
        transport->clearRules();
        // Creating the dialog clears this flag, before it is added to the scene, so it has to be
        // set again for each round.
        ZQMData::getInstance()->firstFeedback = true;
        auto* dialog = dynamic_cast<feedbackdialog*>(LobbyScreens::create(Screen::feedbackdialog));
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(ZQMData::getInstance()->firstFeedback);
        root->addChild(dialog, 5);
        runFrames(2);
        EXPECT_FALSE(dialog->isLoaded());
        // The record keeps the first round's request, hence two in the second round.
        EXPECT_EQ(posts(3), fails ? 2u : 1u);
        EXPECT_NE(lastBody(3).find("&md5=" + ZQMData::getInstance()->md5key()), std::string::npos);
        if (fails) transport->fail(transport->waiting().front(), "refused");
        else transport->respond(transport->waiting().front(), 200, kAmount);
        runFrames(2);
        // A failed request builds the layout too, just with an empty amount, so the player is not
        // left with a bare loading overlay.
        EXPECT_TRUE(dialog->isLoaded());
        EXPECT_EQ(dialog->getLoading(), nullptr);
        EXPECT_EQ(dialog->getChildByTag(feedbackRate::kAmountTag), nullptr);
        EXPECT_EQ(textOf(dialog, "_feedMoney_"), fails ? "" : "2000");
        dialog->removeFromParent();
    }
}

TEST_F(FeedbackTest, FiveStarsCreditsAndAsksTheHostForTheRatingPage) {
    transport->when("feedback.asp", ScriptedHttpTransport::reply(200, kAmount));
    auto* dialog = open(Screen::feedbackdialog);
    // The amount has arrived by now. The same page must answer the coming choice in its own form,
    // so the rule is replaced.
    transport->clearRules();
    transport->when("feedback.asp", ScriptedHttpTransport::reply(200, kChoice));
    // No frame runs between the two taps, so the first request is still out when the close button
    // is hit. Its type 4 must not be sent.
    release(dialog, "starts_five");
    release(dialog, "btn_close");  // a second choice while the first is out is ignored
    runFrames(3);
    EXPECT_NE(lastBody(2).find("userCode=100234&type=2&buttonType=1&md5="), std::string::npos);
    EXPECT_EQ(posts(4), 0u);
    // The balance is set to the reply's total, not added to: 125000 before, 127000 after.
    EXPECT_EQ(ZQMData::getInstance()->money, 127000);
    EXPECT_EQ(host->countOf("ShowRemark"), 1u);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(FeedbackTest, FourStarsLeadsToTheBookEvenWithTheNetworkDownAndTheBookToTheReasons) {
    // One rule fails the amount as well as the choice, so the path to the book may not depend on
    // either answer.
    transport->when("feedback.asp", ScriptedHttpTransport::failure("refused"));
    int finished = 0;
    ZQNotification::add(&watch, [&](engine::Ref*) { ++finished; }, "N_SLOTFINISHCALLBACK");
    engine::Node* index = open(Screen::feedbackIndex, false);  // its destructor ends the step
    auto* rate = dynamic_cast<feedbackIndex*>(index);
    ASSERT_NE(rate, nullptr);
    EXPECT_TRUE(rate->isLoaded());  // its layout shows while the amount is out
    EXPECT_EQ(rate->getLoading(), nullptr);
    // Four stars sends button 0 where five stars sends 1. It opens the book in place of the popup.
    release(index, "starts_four");
    runFrames(3);
    EXPECT_NE(lastBody(2).find("buttonType=0"), std::string::npos);
    EXPECT_EQ(childOf<feedbackIndex>(root), nullptr);
    EXPECT_EQ(finished, 1);
    // Held, because the book leaves the scene on the next tap and is asked for its parent
    // afterwards.
    auto* book = hold(childOf<feedbackBook>(root));
    ASSERT_NE(book, nullptr);
    // The book takes over the z-order at which the popup was added.
    EXPECT_EQ(book->getLocalZOrder(), 5);
    EXPECT_EQ(book->getLoading(), nullptr);
    // Leads from the book to the reasons form: the book is removed and the form appears under the
    // same root.
    release(book, "_emailUS_");
    runFrames(2);
    EXPECT_EQ(book->getParent(), nullptr);
    auto* form = childOf<feedback_itemselect>(root);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getLoading(), nullptr);
}

TEST_F(FeedbackTest, CloseSendsTypeFourAndTheQueueGoesOnOnce) {
    transport->when("feedback.asp", ScriptedHttpTransport::reply(200, kAmount));
    int finished = 0;
    ZQNotification::add(&watch, [&](engine::Ref*) { ++finished; }, "N_SLOTFINISHCALLBACK");
    engine::Node* index = open(Screen::feedbackIndex, false);
    EXPECT_EQ(textOf(index, "_feedMoney_"), "2000");
    transport->clearRules();
    transport->when("feedback.asp", ScriptedHttpTransport::reply(200, kChoice));
    release(index, "btn_close");
    // The close was tapped first, so this second choice is dropped while the first is out: one
    // request of type 4, none of type 2.
    release(index, "starts_five");
    runFrames(3);
    EXPECT_EQ(posts(4), 1u);
    EXPECT_EQ(posts(2), 0u);
    // Closing credits the reply's total as well, but does not ask the host for the rating page.
    EXPECT_EQ(ZQMData::getInstance()->money, 127000);
    EXPECT_EQ(host->countOf("ShowRemark"), 0u);
    // The popup's destructor posts this notification, so the popup is opened without being held; a
    // held one would leave the count at 0.
    EXPECT_EQ(finished, 1);
}

class ReasonsFormTest : public FeedbackTest {
protected:
    // Built directly rather than through the lobby's screen list, and with a single frame, as the
    // tests that use it count on no reply while opening.
    feedback_itemselect* openForm(bool keep = true) {
        feedback_itemselect* form = feedback_itemselect::make();
        EXPECT_NE(form, nullptr);
        if (form) root->addChild(form, 5);
        if (form && keep) hold(form);
        runFrames(1);
        return form;
    }
    static engine::Widget* submitButton(feedback_itemselect* form) {
        return dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(form, "btn_submit"));
    }
    // Reads the tick from the screen, so it can be compared with the selection flag that the form
    // stores.
    static bool ticked(engine::Node* item) { return SlotFunction::seekNodeByName(item, "item_select")->isVisible(); }
};

// The items are shuffled over the slots, so the test finds the top one by its y position instead
// of assuming an index.
TEST_F(ReasonsFormTest, TheFirstReasonShownStartsSelectedAndOtherStaysLast) {
    feedback_itemselect* form = openForm();
    ASSERT_NE(form, nullptr);
    const auto& items = form->getItems();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items.back().second->getName(), "other");
    // The top slot (highest y) holds the first reason shown.
    size_t top = 0, selected = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].second->getPositionY() > items[top].second->getPositionY()) top = i;
        if (items[i].first) ++selected;
        // The stored flag and the visible tick have to agree for each item.
        EXPECT_EQ(items[i].first, ticked(items[i].second));
    }
    EXPECT_EQ(selected, 1u);
    EXPECT_TRUE(items[top].first);
    // Index 4 is "other". It may not be the one selected at the start, since it would need a text
    // before the form could be sent.
    EXPECT_NE(top, 4u);
    EXPECT_TRUE(submitButton(form)->isEnabled());
    float lowest = 1e9f;
    // The lowest y is the bottom slot, which "other" must hold whatever the shuffle gave the rest.
    for (const auto& item : items) lowest = std::min(lowest, item.second->getPositionY());
    EXPECT_EQ(items.back().second->getPositionY(), lowest);
}

TEST_F(ReasonsFormTest, OtherNeedsItsTextAndTheSubmitSendsWhatShows) {
    feedback_itemselect* form = openForm();
    ASSERT_NE(form, nullptr);
    const auto& items = form->getItems();
    // selectCallback toggles, so calling it on the selected reason clears it. The bound i + 1
    // leaves out "other", the last item.
    for (size_t i = 0; i + 1 < items.size(); ++i)
        if (items[i].first) form->selectCallback(items[i].second, static_cast<int>(i));  // untick
    EXPECT_FALSE(submitButton(form)->isEnabled());
    engine::Node* other = SlotFunction::seekNodeByName(form, "pel_other");
    // Measured before "other" is selected, because showing its text panel moves the button down by
    // the panel's height.
    const float submitY = submitButton(form)->getPositionY();
    form->selectCallback(items.back().second, 4);
    EXPECT_TRUE(other->isVisible());
    EXPECT_FLOAT_EQ(submitButton(form)->getPositionY(), submitY - other->getContentSize().height);
    auto* field = dynamic_cast<engine::TextField*>(SlotFunction::seekNodeByName(form, "txt_field"));
    ASSERT_NE(field, nullptr);
    for (const char* typed : {"", "s", "so"}) {
        field->setString(typed);
        // The edit handler is called by hand after the text is set; it decides anew whether the
        // submit button is enabled.
        form->txtEdit(field, 0);
        EXPECT_EQ(submitButton(form)->isEnabled(), std::string(typed) == "so") << typed;
    }
    // This reason stands before "other" in the list, so the last selected one is still "other",
    // and its text "so" keeps the button enabled.
    form->selectCallback(items[0].second, 0);  // a reason before "other": other still decides
    EXPECT_TRUE(submitButton(form)->isEnabled());
    field->setString("a b&c");
    transport->when("feedback.asp", ScriptedHttpTransport::reply(200,
        R"({"code":"0001","msg":"Thank you for your feedback.","param":[{"TotalMoney":"129000"}]})"));
    form->submit(nullptr);
    runFrames(2);
    const std::string body = lastBody(1);
    EXPECT_EQ(body.find("type=1&userCode=100234&userName="), 0u);
    const std::string first = form->getTxtbyItem(items[0].second);
    // The selected subjects are joined with a comma and encoded as one value, so the comma travels
    // as %2C. The text "a b&c" becomes a%20b%26c.
    EXPECT_NE(body.find("&feedbackSubject=" + ZQNetWorking::UrlEncode(first + ",Other") + "&content=a%20b%26c&md5="),
              std::string::npos) << body;
    EXPECT_EQ(ZQMData::getInstance()->money, 129000);
    csDialog* dialog = dialogOn(form);
    ASSERT_NE(dialog, nullptr);
    // After an accepted submit the dialog's OK closes the form along with it.
    release(dialog, "btn_ok");
    runFrames(1);
    EXPECT_EQ(form->getParent(), nullptr);
}

TEST_F(ReasonsFormTest, CloseWithARequestOutThenItsReplyIsClean) {
    // Not held, so closing really destroys the form while its request is out, and the late reply
    // has no form left to reach.
    feedback_itemselect* form = openForm(false);
    ASSERT_NE(form, nullptr);
    form->submit(nullptr);
    runFrames(1);
    ASSERT_EQ(transport->waiting().size(), 1u);
    form->onClose(form);  // what "btn_close" runs; the busy overlay takes the taps meanwhile
    runFrames(1);
    // The form pointer may dangle from here on, so the root is searched instead.
    EXPECT_EQ(childOf<feedback_itemselect>(root), nullptr);
    transport->respond(transport->waiting().front(), 200, R"({"code":"0001","msg":"x","param":[{"TotalMoney":"1"}]})");
    runFrames(2);
    // The reply offers a total of 1; the balance from the setup must stand, as the closed form may
    // not apply it.
    EXPECT_EQ(ZQMData::getInstance()->money, 125000);
}

class SubjectFormTest : public FeedbackTest {
protected:
    // Searches depth first and accepts buttons only, because other nodes in the list may carry the
    // same tag number. The row's tag is its index in the subject list.
    static engine::Node* rowButton(engine::Node* node, int tag) {
        for (engine::Node* c : node->getChildren()) {
            if (dynamic_cast<engine::Button*>(c) && c->getTag() == tag) return c;
            if (engine::Node* found = rowButton(c, tag)) return found;
        }
        return nullptr;
    }
    // The subjects sit in a result list inside the first element of an array. The first one is a
    // prompt, not a real subject.
    static constexpr const char* kSubjects =
        R"([{"result":[{"feedbackSubject":"Choose a subject"},{"feedbackSubject":"Payment"},{"feedbackSubject":"Bug"}]}])";
    feedbackLayer* openForm(ScriptedHttpTransport::Answer list, bool keep = true) {
        // The rule must exist before the form opens, because the subject list is requested during
        // the frames that open() runs.
        transport->when("feedback.asp", std::move(list));
        return dynamic_cast<feedbackLayer*>(open(Screen::feedbackLayer, keep));
    }
};

TEST_F(SubjectFormTest, TheFirstSubjectIsNoChoiceAndTheThirdIsSent) {
    feedbackLayer* form = openForm(ScriptedHttpTransport::reply(200, kSubjects));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getSubjects(), (std::vector<std::string>{"Choose a subject", "Payment", "Bug"}));
    EXPECT_EQ(textOf(form, "text_select"), "Choose a subject");
    // -1 means that no row was picked yet, although the label already shows the first subject.
    EXPECT_EQ(form->getChosen(), -1);
    EXPECT_EQ(form->getChildByTag(feedbackLayer::kBusyTag), nullptr);
    // Opening the list and picking the first subject: still no choice.
    release(form, "btn_select");
    runFrames(1);
    ASSERT_NE(form->getList(), nullptr);
    engine::Node* firstRow = rowButton(form->getList(), 0);
    ASSERT_NE(firstRow, nullptr);
    InputSimulator::tapAt(InputSimulator::centreOf(firstRow));
    runFrames(1);
    EXPECT_EQ(form->getList(), nullptr);
    // Picking the prompt row stores 0. Like -1 this is not a choice: the submit below answers with
    // a dialog and sends nothing.
    EXPECT_EQ(form->getChosen(), 0);
    release(form, "btn_submit");
    runFrames(1);
    csDialog* dialog = dialogOn(form);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(posts(6), 0u);
    release(dialog, "btn_ok");
    runFrames(1);
    EXPECT_EQ(dialogOn(form), nullptr);
    // OK on this local notice removes the dialog and leaves the form open for another try.
    EXPECT_NE(form->getParent(), nullptr);
    form->setSelect(2);
    EXPECT_EQ(textOf(form, "text_select"), "Bug");
    transport->clearRules();
    // A well-formed reply with a code other than 0001 is a refusal, and its message is shown.
    transport->when("feedback.asp", ScriptedHttpTransport::reply(200, R"({"code":"0009","msg":"Try later","param":[]})"));
    release(form, "btn_submit");
    runFrames(2);
    // The content is empty and is sent as such: in this form the subject is required, the text is
    // not.
    EXPECT_NE(lastBody(6).find("&feedbackSubject=Bug&content=&md5="), std::string::npos) << lastBody(6);
    dialog = dialogOn(form);
    ASSERT_NE(dialog, nullptr);
    release(dialog, "btn_ok");  // a refusal: OK only removes the dialog
    runFrames(1);
    EXPECT_NE(form->getParent(), nullptr);
    transport->clearRules();
    transport->when("feedback.asp", ScriptedHttpTransport::reply(200,
        R"({"code":"0001","msg":"Thank you for your feedback.","param":[{"TotalMoney":"129000"}]})"));
    release(form, "btn_submit");
    runFrames(2);
    EXPECT_EQ(ZQMData::getInstance()->money, 129000);
    dialog = dialogOn(form);
    ASSERT_NE(dialog, nullptr);
    release(dialog, "btn_ok");
    runFrames(1);
    // The same OK button closes the form this time, because the reply's code was 0001.
    EXPECT_EQ(form->getParent(), nullptr);
}

TEST_F(SubjectFormTest, ASubjectListFailureShowsLoseNetWorkWhoseOkCloses) {
    // A failed connection and a reply that is not JSON have to end the same way. The rules are
    // cleared each round, so the first answer cannot serve the second form.
    for (auto answer : {ScriptedHttpTransport::failure("refused"), ScriptedHttpTransport::reply(200, "<html>")}) {
        transport->clearRules();
        feedbackLayer* form = openForm(answer);
        ASSERT_NE(form, nullptr);
        csDialog* dialog = dialogOn(form);
        ASSERT_NE(dialog, nullptr);
        release(dialog, "btn_ok");
        runFrames(1);
        EXPECT_EQ(form->getParent(), nullptr);
    }
}

TEST_F(SubjectFormTest, CloseWithTheListRequestOutThenItsReplyIsClean) {
    // hold() is a rule that leaves the request waiting, so the form can be closed before its list
    // arrives.
    feedbackLayer* form = openForm(ScriptedHttpTransport::hold(), false);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(transport->waiting().size(), 1u);
    form->onClose(form);  // what "btn_close" runs
    runFrames(1);
    EXPECT_EQ(childOf<feedbackLayer>(root), nullptr);
    transport->respond(transport->waiting().front(), 200, kSubjects);
    // Nothing is compared after this: the check is that delivering the subjects to a destroyed
    // form does no harm.
    runFrames(2);
}

} // namespace
