// The mail box on a scripted transport: what a row and its detail show and
// send, the operation answers, the list's failures and its reloads.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/social/MailContent.h"
#include "game/social/MailLayout.h"
#include "game/social/MailRules.h"
#include "game/social/Mailinfo.h"
#include "game/social/SocialRequests.h"
#include "game/ui/csDialog.h"
#include "tests/game/social/ScriptedSocialTest.h"

namespace {

using engine::Node;
using engine::ScriptedHttpTransport;

// Tests rely on this order: row 0 is a chip mail (prieCode "0") and row 1 a gift mail ("rose").
// Both are still undealt.
const std::string kTwoMails = envelope("0001", R"([
    {"theme":"Welcome","selfid":"9001","descript":"Here are 5,000 chips","prieCode":"0","isDeal":"0",
     "issueTime":"2024-05-01","exchCode":"","sendPeople":"System"},
    {"theme":"A gift","selfid":"9002","descript":"Bob sent you a rose","prieCode":"rose","isDeal":"0",
     "issueTime":"2024-05-02","exchCode":"","sendPeople":"Bob"}])");

class MailTest : public ScriptedSocialTest {
protected:
    // The box must be in the scene and have run a frame before its list request can be answered.
    // The root keeps the box alive, so a test that takes it out and goes on using it has to hold a
    // RefPtr of its own.
    Mailinfo* openBox(const std::string& list = kTwoMails) {
        Mailinfo* box = Mailinfo::create();
        root->addChild(box, 2);
        runFrames(1);
        answer("mailinfo.asp", list);
        advance(1.0);  // the fade in
        return box;
    }
    // The cast leaves out the spacer, which is also a list item, so this count is one less than
    // getItems() once the list is filled.
    static std::vector<MailLayout*> rows(Mailinfo* box) {
        std::vector<MailLayout*> out;
        for (engine::Widget* item : box->getList()->getItems())
            if (auto* row = dynamic_cast<MailLayout*>(item)) out.push_back(row);
        return out;
    }
    // Returns the first detail found, so a test that opens several must remove each one before the
    // next.
    static MailContent* detail(Mailinfo* box) {
        for (Node* c : box->getChildren())
            if (auto* d = dynamic_cast<MailContent*>(c)) return d;
        return nullptr;
    }
    // The marker keeps a missing label apart from one whose text is empty.
    static std::string textOf(Node* n, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(under(n, name));
        return t ? t->getString() : "<none>";
    }
    // A missing node counts as hidden, so false does not tell the two apart.
    static bool shown(Node* n, const std::string& name) {
        Node* found = under(n, name);
        return found && found->isVisible();
    }
    // A detail of one mail on a box of its own.
    MailContent* openMail(Mailinfo* box, const std::string& prieCode, const std::string& isDeal) {
        // The row gets its fields before intoContent(), because opening the detail is what picks
        // the buttons and may send "enable".
        MailLayout* row = MailLayout::create();
        row->setSelfid("9001");
        row->setType(prieCode);
        row->setIsDeal(isDeal);
        box->getList()->pushBackCustomItem(row);
        box->intoContent(row);
        runFrames(1);
        return detail(box);
    }
};

// One table over ("prieCode", "isDeal"): the row's picture and "new", the
// detail's buttons and whether opening marks the mail read.
TEST_F(MailTest, WhatAMailShowsAndSends) {
    enum Pic { Money, Gift, None };
    struct Case {
        const char* kind;
        const char* deal;
        Pic picture;
        bool isNew;
        bool receive;  // else "Btn_return"
        bool enable;
    };
    // A dealt mail ("1") is never new, offers only the return button and sends nothing. Among the
    // undealt, "0" has nothing to receive by hand and is marked on opening, while "rose" waits for
    // its button. An empty kind has the money picture but the buttons of a gift, "3" has no
    // picture yet does both, and "../x" gets no picture because it is no usable name.
    const Case cases[] = {
        {"0", "0", Money, true, false, true},  {"0", "1", Money, false, false, false},
        {"", "0", Money, true, true, false},   {"3", "0", None, true, true, true},
        {"rose", "0", Gift, true, true, false}, {"rose", "1", Gift, false, false, false},
        {"../x", "0", None, true, true, false},
    };
    // The empty list leaves the rows pushed by openMail() as the only mails.
    Mailinfo* box = openBox(envelope("0001", "[]"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "/" + c.deal);
        // The transport keeps every request of the earlier cases, so only the difference counts.
        const size_t before = sent("mailOperate.asp").size();
        MailContent* d = openMail(box, c.kind, c.deal);
        ASSERT_TRUE(d);
        MailLayout* row = d->getRow();
        Node* picture = under(row, MailLayout::kPictureName);
        switch (c.picture) {
        case Money: {
            auto* sprite = dynamic_cast<engine::Sprite*>(picture);
            ASSERT_TRUE(sprite);
            ASSERT_TRUE(sprite->getTexture());
            // The path is searched, not compared, so a directory in front of the name does not
            // matter.
            EXPECT_NE(sprite->getTexture()->getPath().find(MailRules::kMoneyPicture), std::string::npos);
            break;
        }
        case Gift:
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->getName(), MailLayout::kPictureName);
            EXPECT_TRUE(under(picture, "img_gift"));  // the rose's own layout
            break;
        case None: EXPECT_FALSE(picture); break;
        }
        if (picture) {
            // 0.9 of "head_bg" on each axis, at its centre.
            Node* frame = under(row, "head_bg");
            // The drawn width is the content width times the scale, which makes the check
            // independent of the size of the image.
            EXPECT_FLOAT_EQ(picture->getContentSize().width * picture->getScaleX(),
                            0.9f * frame->getContentSize().width);
            EXPECT_FLOAT_EQ(picture->getPosition().x, frame->getContentSize().width / 2);
        }
        EXPECT_EQ(shown(row, "new"), c.isNew);
        EXPECT_EQ(shown(d, "Btn_receive"), c.receive);
        // Exactly one of the two buttons shows, never both and never neither.
        EXPECT_EQ(shown(d, "Btn_return"), !c.receive);
        EXPECT_EQ(sent("mailOperate.asp").size() - before, c.enable ? 1u : 0u);
        if (c.enable) {
            EXPECT_EQ(http->at(sent("mailOperate.asp").back()).exchange.tag, "enable");
        }
        // The detail goes first, as detail() would find it again in the next case. Then the
        // requests still out are failed, so that none is left waiting when the next mail opens.
        d->removeFromParent();
        http->clearRules();
        for (size_t i : http->waiting()) http->fail(i, "gone");
        runFrames(1);
    }
}

TEST_F(MailTest, ListShowsRowsThenTheSpacer) {
    Mailinfo* box = openBox();
    // Here the md5 leads the body, while the lobby gift bodies carry it last.
    EXPECT_EQ(http->at(sent("mailinfo.asp")[0]).exchange.body,
              "md5=" + ZQMData::getInstance()->md5key() + "&userCode=100234");
    EXPECT_EQ(http->at(sent("mailinfo.asp")[0]).exchange.tag, "maillist");
    ASSERT_TRUE(box->hasReply());
    auto r = rows(box);
    ASSERT_EQ(r.size(), 2u);
    // The tag of a row is its position in the answer.
    EXPECT_EQ(r[0]->getTag(), 0);
    EXPECT_EQ(r[1]->getTag(), 1);
    EXPECT_EQ(textOf(r[0], "label_name"), "Welcome");
    EXPECT_EQ(textOf(r[1], "Label_sender"), "Bob");
    auto items = box->getList()->getItems();
    // Two rows plus the spacer, which has to come last to leave room below the final mail.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FLOAT_EQ(items.back()->getContentSize().height, Mailinfo::kSpacerHeight);
    EXPECT_FALSE(box->getChildByTag(Mailinfo::kLoadingTag));
    // The spacer is not counted as a mail.
    EXPECT_EQ(box->getMailCount(), 2);
}

// Each answer replaces what the one before showed, and the detail keeps its
// row when the list reloads under it.
TEST_F(MailTest, ReloadsReplaceRowsAndText) {
    Mailinfo* box = openBox(envelope("0001", "[]"));
    // The label is looked up on each call, because a reload may replace or remove it and a stored
    // pointer would go stale.
    auto emptyText = [box] { return dynamic_cast<engine::Label*>(box->getChildByTag(Mailinfo::kEmptyTag)); };
    ASSERT_TRUE(emptyText());
    EXPECT_EQ(emptyText()->getString(), Mailinfo::kEmptyText);
    EXPECT_EQ(box->getList()->getItems().size(), 1u);  // only the spacer

    // Without this reference, taking the box out of the root would destroy it. Adding it again
    // makes it ask for its list anew, which is how this test reloads.
    engine::RefPtr<Mailinfo> hold(box);
    box->removeFromParent();
    root->addChild(box, 2);
    runFrames(1);
    answer("mailinfo.asp", envelope("0001", "[]"));
    size_t texts = 0;
    // The children are counted by tag because getChildByTag() returns a single node and would not
    // reveal a second label left by the reload.
    for (Node* c : box->getChildren()) texts += c->getTag() == Mailinfo::kEmptyTag ? 1 : 0;
    EXPECT_EQ(texts, 1u);
    EXPECT_EQ(box->getList()->getItems().size(), 1u);

    // Rows now, a detail open, then a reload under it.
    box->removeFromParent();
    root->addChild(box, 2);
    runFrames(1);
    answer("mailinfo.asp", kTwoMails);
    EXPECT_FALSE(emptyText());
    box->intoContent(rows(box)[1]);
    runFrames(1);
    MailContent* d = detail(box);
    ASSERT_TRUE(d);
    // The list is hidden while a detail is open, and the reload below happens in that state.
    EXPECT_FALSE(box->getList()->isVisible());
    box->removeFromParent();
    root->addChild(box, 2);
    runFrames(1);
    answer("mailinfo.asp", kTwoMails);
    // Two and not four: the new rows take the place of the old ones.
    EXPECT_EQ(rows(box).size(), 2u);
    // The old row is off the list but alive in the detail.
    EXPECT_EQ(d->getRow()->getTheme(), "A gift");
    // Opening a "rose" mail sends nothing, so the request answered next is the one from link().
    // Its result must reach the row the detail kept, not a row of the reloaded list.
    d->link();
    runFrames(1);
    answer("mailOperate.asp", envelope("0001", R"([{"totalMoney":"3000"}])", "Gift received"));
    EXPECT_EQ(d->getRow()->getIsDeal(), "1");
    ASSERT_TRUE(under(d, "Btn_return"));
    // The return button removes the detail from the box, and this reference keeps it alive for the
    // check of its parent.
    engine::RefPtr<MailContent> keep(d);
    d->touchEvent(under(d, "Btn_return"), engine::Widget::TouchEventType::Ended);
    EXPECT_FALSE(d->getParent());
    // Closing the detail must give the list back both visible and enabled, or the player could not
    // open another mail.
    EXPECT_TRUE(box->getList()->isVisible());
    EXPECT_TRUE(box->getList()->isEnabled());
}

// One table over the operation answers, by tag.
TEST_F(MailTest, OperationAnswers) {
    enum Send { Ok, Fail, Garbage };
    struct Case {
        const char* name;
        bool gift;  // "getgold" on a gift mail, else "enable" on opening a chip mail
        Send send;
        std::string body;
        int money;
        csDialogType dialog;  // -1: none
        const char* text;
        bool detailDealt, rowDealt;
    };
    // The total in a credit is the new balance and not an amount to add: 1000 becomes 6000, not
    // 7000. The bare answer has no total and leaves 1000 alone.
    const std::string credit = envelope("0001", R"([{"totalMoney":"6000"}])", "Gift received");
    const std::string bare = envelope("0001", "[{}]", "Done");
    const std::string refused = envelope("0010", "[]", "Already received");
    // A value outside the dialog types, compared below to mean that no dialog may appear.
    const csDialogType none = static_cast<csDialogType>(-1);
    // Success deals both the detail and the row, a refusal only the detail, and a lost or
    // unreadable answer neither. Failures of "enable" stay silent, as the player asked for
    // nothing, while "getgold" shows a dialog. A "getgold" success without a total shows none
    // either.
    const Case cases[] = {
        {"enable credit", false, Ok, credit, 6000, none, "", true, true},
        {"enable bare", false, Ok, bare, 1000, none, "", true, true},
        {"getgold credit", true, Ok, credit, 6000, DialogTips, "Gift received", true, true},
        {"getgold bare", true, Ok, bare, 1000, none, "", true, true},
        {"getgold refused", true, Ok, refused, 1000, DialogTips, "Already received", true, false},
        {"enable refused", false, Ok, refused, 1000, none, "", true, false},
        {"enable failed", false, Fail, "", 1000, none, "", false, false},
        {"getgold failed", true, Fail, "", 1000, DialogConnectionLost, "", false, false},
        {"getgold garbage", true, Garbage, "{oops", 1000, DialogConnectionLost, "", false, false},
        {"enable garbage", false, Garbage, "{oops", 1000, none, "", false, false},
    };
    Mailinfo* box = openBox(envelope("0001", "[]"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases may have credited 6000, so each one starts from 1000 again.
        ZQMData::getInstance()->money = 1000;
        // Opening the chip mail already sends "enable", so that branch has a request waiting
        // without any tap. The gift mail sends only once its button is touched.
        MailContent* d = openMail(box, c.gift ? "rose" : "0", "0");
        ASSERT_TRUE(d);
        if (c.gift) {
            d->touchEvent(under(d, "Btn_receive"), engine::Widget::TouchEventType::Ended);
            runFrames(1);
            // The loading node shows from the tap until the answer, and is checked to be gone
            // after any outcome.
            EXPECT_TRUE(d->getChildByTag(MailContent::kLoadingTag));
            EXPECT_EQ(http->at(waiting("mailOperate.asp").back()).exchange.tag, "getgold");
        }
        // The event count and the log capture start just before the answer, so only what this
        // answer causes is measured.
        const size_t failures = events("MailContent");
        engine::LogCapture log;
        if (c.send == Fail) fail("mailOperate.asp");
        else answer("mailOperate.asp", c.body);
        EXPECT_FALSE(d->getChildByTag(MailContent::kLoadingTag));
        EXPECT_EQ(ZQMData::getInstance()->money, c.money);
        auto shownDialogs = dialogs(d);
        if (c.dialog == none) {
            EXPECT_TRUE(shownDialogs.empty());
        } else {
            ASSERT_EQ(shownDialogs.size(), 1u);
            EXPECT_EQ(shownDialogs[0]->getType(), c.dialog);
            EXPECT_EQ(shownDialogs[0]->getLocalZOrder(), MailContent::kDialogZ);
            if (c.dialog == DialogTips) {
                EXPECT_EQ(dialogText(shownDialogs[0]), c.text);
            }
            // OK takes the dialog off the detail, for tips and connection-lost alike.
            d->onOK(shownDialogs[0]);
            EXPECT_TRUE(dialogs(d).empty());
        }
        // The detail and the row keep separate flags. After a refusal the detail reads dealt and
        // offers return, while the row stays undealt and keeps its "new" mark.
        EXPECT_EQ(d->getIsDeal() == "1", c.detailDealt);
        EXPECT_EQ(d->getRow()->getIsDeal() == "1", c.rowDealt);
        EXPECT_EQ(shown(d->getRow(), "new"), !c.rowDealt);
        if (c.detailDealt) {
            EXPECT_TRUE(shown(d, "Btn_return"));
        }
        // Only a transport failure is counted as an event. An answer that does not parse goes to
        // the log instead, so the two kinds can be told apart.
        EXPECT_EQ(events("MailContent") - failures, c.send == Fail ? 1u : 0u);
        EXPECT_EQ(log.contains("HasParseError"), c.send == Garbage);
        d->removeFromParent();
        runFrames(1);
    }
}

TEST_F(MailTest, OperateBodyIsSignedAndEncoded) {
    // The space becomes %20 and the ampersand %26. Left raw, the ampersand would end the selfid
    // and start another parameter.
    EXPECT_EQ(SocialRequests::mailOperate("90 01&x"),
              "md5=" + ZQMData::getInstance()->md5key() + "&userCode=100234&selfid=90%2001%26x");
}

// A list that fails shows the connection-lost dialog, whose OK sends the lobby
// back to its lobby tab.
TEST_F(MailTest, ListFailuresGoBackToTheLobbyTab) {
    struct Case {
        bool transport;
        const char* body;
    };
    // The two failures end in the same dialog but are reported differently: the transport failure
    // as an event, the parse error in the log.
    for (const Case& c : {Case{true, ""}, Case{false, "not json"}}) {
        SCOPED_TRACE(c.transport ? "transport" : "parse");
        Mailinfo* box = Mailinfo::create();
        root->addChild(box, 2);
        runFrames(1);
        engine::LogCapture log;
        const size_t before = events("Mailinfo");
        if (c.transport) fail("mailinfo.asp");
        else answer("mailinfo.asp", c.body);
        EXPECT_EQ(events("Mailinfo") - before, c.transport ? 1u : 0u);
        EXPECT_EQ(log.contains("HasParseError"), !c.transport);
        // An unreadable answer does not count as a reply.
        EXPECT_FALSE(box->hasReply());
        auto shownDialogs = dialogs(box);
        ASSERT_EQ(shownDialogs.size(), 1u);
        EXPECT_EQ(shownDialogs[0]->getType(), DialogConnectionLost);
        std::vector<std::string> jumps;
        // The throwaway node serves only as the key of the observer. It is unregistered in this
        // same pass, because the lambda refers to the local vector.
        engine::RefPtr<Node> owner(Node::create());
        ZQNotification::add(owner.get(), [&jumps](engine::Ref* o) {
            if (auto* t = dynamic_cast<engine::BoxedString*>(o)) jumps.push_back(t->getValue());
        }, "N_JUMPTO");
        shownDialogs[0]->okTouchcallback(shownDialogs[0], engine::Widget::TouchEventType::Ended);
        ZQNotification::removeAll(owner.get());
        // Comparing the whole vector also proves that the jump was sent once only.
        EXPECT_EQ(jumps, std::vector<std::string>{"btn_lobby"});
        box->removeFromParent();
    }
}

// Closing the box or the detail with a request out: no answer reaches them.
TEST_F(MailTest, ClosingWithARequestOutIsClean) {
    Mailinfo* box = openBox();
    box->intoContent(rows(box)[1]);
    runFrames(1);
    detail(box)->link();
    runFrames(1);
    ASSERT_EQ(waiting("mailOperate.asp").size(), 1u);
    // The index is noted while the request is still waiting, since closing the box may take it off
    // that list. The answer can then be delivered by index after the close.
    const size_t operation = waiting("mailOperate.asp")[0];
    // The detail is a child of the box and goes with it, so its operation is left without a
    // receiver.
    box->removeFromParent();
    Mailinfo* second = Mailinfo::create();
    root->addChild(second, 2);
    runFrames(1);
    const size_t list = waiting("mailinfo.asp").back();
    second->removeFromParent();
    runFrames(1);
    // Both answers arrive after their receivers are gone, and the extra frames give any late
    // delivery the chance to run.
    http->respond(operation, 200, envelope("0001", R"([{"totalMoney":"9999"}])"));
    http->respond(list, 200, kTwoMails);
    runFrames(3);
    // If the operation answer still reached the closed detail, the balance would read 9999.
    EXPECT_EQ(ZQMData::getInstance()->money, 1000);
}

} // namespace
