// The nickname dialog and the head-picture chooser on a scripted transport:
// typing, the request bodies, the answers (once, however many elements), the
// failures, the host's head code and the download into the picture cache.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/services/BoxedString.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/TextField.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/PetName.h"
#include "game/social/SelectHead.h"
#include "game/ui/NetSprite.h"
#include "game/ui/csDialog.h"
#include "tests/game/social/ScriptedSocialTest.h"

namespace fs = std::filesystem;

namespace {

using engine::Node;
using engine::ScriptedHttpTransport;
using Touch = engine::Widget::TouchEventType;

// Reads a whole file under SLOT_TEST_DATA as raw bytes; binary mode keeps picture bytes from being
// translated. A file that cannot be opened gives an empty string, not an error, so the caller has
// to check for that itself.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(SLOT_TEST_DATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Adds to the scripted base a listener for the three notifications the dialogs post, and helpers
// that open a dialog, act on it and run a frame. The dialogs belong to `root`; a test that expects
// one to close holds its own reference first.
class NameHeadTest : public ScriptedSocialTest {
protected:
    void SetUp() override {
        ScriptedSocialTest::SetUp();
        ZQMData::getInstance()->LoadXMl();
        // Each lambda keeps `n` by value; it points at a string literal, so it outlives the loop.
        // All three are registered under `observer`, which lets TearDown drop them with one call.
        for (const char* n : {"N_SETNAME", "N_SETMONEY", "NSETHEAD"})
            ZQNotification::add(observer.get(), [this, n](engine::Ref* o) {
                ++posts[n];
                auto* text = dynamic_cast<engine::BoxedString*>(o);
                objects[n].push_back(text ? text->getValue() : "<none>");
            }, n);
    }
    void TearDown() override {
        // The lambdas hold `this`, so they are dropped before the base tears down and before the
        // maps they write to are destroyed.
        ZQNotification::removeAll(observer.get());
        ScriptedSocialTest::TearDown();
    }
    PetName* openName(bool reShow = false) {
        PetName* p = PetName::create(reShow);
        root->addChild(p, 4);
        runFrames(1);
        return p;
    }
    // Goes in through the IME path, as typed text does, so the field's length limit takes part;
    // tests use setString only to clear the field.
    void type(PetName* p, const std::string& text) {
        p->getField()->attachWithIME();
        p->getField()->insertText(text);
    }
    // Calls the button handler directly with a null sender, press then release, and runs a frame
    // before the caller looks for a request or a dialog.
    void ok(PetName* p) {
        p->BtnTouchEvent(nullptr, Touch::Began);
        p->BtnTouchEvent(nullptr, Touch::Ended);
        runFrames(1);
    }
    SelectHead* openHeads() {
        SelectHead* s = SelectHead::create();
        root->addChild(s, 4);
        runFrames(1);
        return s;
    }
    // Looks a head up by its tag, which is the picture number. A missing number fails the ASSERT,
    // which leaves only this helper: the failure is recorded, but the calling test goes on.
    void choose(SelectHead* s, int number) {
        engine::Widget* button = nullptr;
        for (Node* c : dynamic_cast<engine::ScrollView*>(SlotFunction::seekNodeByName(s->getLayout(), "scroll_head"))
                           ->getChildren())
            if (c->getTag() == number) button = dynamic_cast<engine::Widget*>(c);
        ASSERT_TRUE(button) << number;
        s->BtnTouchEvent(button, Touch::Began);
        s->BtnTouchEvent(button, Touch::Ended);
        runFrames(1);
    }
    bool onStage(Node* n) const { return n->getParent() == root; }

    // Serves only as the key of the registrations and is not added to the scene, so closing
    // dialogs or clearing `root` does not affect it.
    engine::RefPtr<Node> observer{Node::create()};
    // Reading a name that was not posted inserts a zero, so comparing with 0 works without a
    // lookup first.
    std::map<std::string, int> posts;
    std::map<std::string, std::vector<std::string>> objects;
};

TEST_F(NameHeadTest, NameFieldHoldsTenCharacters) {
    PetName* p = openName();
    EXPECT_FALSE(SlotFunction::seekNodeByName(p->getLayout(), "lbl_spend")->isVisible());
    type(p, "abcdefghijk");
    EXPECT_EQ(p->getField()->getString(), "abcdefghij");
    p->getField()->setString("");
    // Eleven characters in 24 bytes: nine of two bytes and two of three. The limit counts
    // characters, so 21 bytes stay; a limit of ten bytes would have kept only five of the two-byte
    // ones.
    type(p, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xE6\x97\xA5\xE6\x97\xA5");
    // Ten characters, none cut inside: nine two-byte ones and one three-byte one.
    EXPECT_EQ(p->getField()->getString(),
              "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xE6\x97\xA5");
}

TEST_F(NameHeadTest, EmptyNameAsksAndSendsNothing) {
    PetName* p = openName();
    ok(p);
    // The empty name is caught before any request is built; the dialog is the only effect.
    EXPECT_TRUE(sent("userbaseinfo.asp").empty());
    auto d = dialogs(p);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->getType(), DialogTips);
    EXPECT_EQ(d[0]->getLocalZOrder(), PetName::kDialogZ);
    EXPECT_EQ(dialogText(d[0]), ZQMData::getInstance()->ReadXMl("PetNameNULL"));
    // Keeps the comparison above from passing on two empty strings if the text were not loaded.
    EXPECT_FALSE(dialogText(d[0]).empty());
}

// The name goes once through the form encoding; the answer without
// "totalMoney" keeps the balance and still posts both notifications.
TEST_F(NameHeadTest, NameChangeSendsAndApplies) {
    PetName* p = openName();
    // Exactly ten characters, so the limit cuts nothing, and four kinds among them need escaping:
    // space, "&", "=" and "+".
    type(p, "Ann & Bo=+");
    ok(p);
    ASSERT_EQ(sent("userbaseinfo.asp").size(), 1u);
    const auto& ex = http->at(sent("userbaseinfo.asp")[0]).exchange;
    // In the typed name the space becomes %20, "&" %26, "=" %3D and "+" %2B, so the bare "&" and
    // "=" in the body only separate fields. The whole body is compared, which also fixes the order
    // of the fields.
    EXPECT_EQ(ex.body, "wantTogetName=Ann%20%26%20Bo%3D%2B&md5=" + ZQMData::getInstance()->md5key() +
                           "&userCode=100234&bigType=1");
    // Compared exactly, trailing space included.
    EXPECT_EQ(ex.tag, "PetName ");
    EXPECT_TRUE(p->getChildByTag(PetName::kLoadingTag));
    // A good answer takes the dialog off `root`, which may hold the last reference; without this
    // one the getParent() check at the end could read a destroyed object.
    engine::RefPtr<PetName> hold(p);
    answer("userbaseinfo.asp", envelope("0001", R"([{"username":"Ann & Bo=+"}])"));
    EXPECT_EQ(ZQMData::getInstance()->userName, "Ann & Bo=+");
    EXPECT_EQ(ZQMData::getInstance()->money, 1000);
    EXPECT_EQ(posts["N_SETNAME"], 1);
    EXPECT_EQ(posts["N_SETMONEY"], 1);
    // The host is told once, and gets the plain name, not the encoded form that went into the
    // request.
    auto names = host->callsTo("setTDAccountName");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].text(0), "Ann & Bo=+");
    EXPECT_FALSE(p->getParent());
}

// Every element applies; one post of each and one close.
TEST_F(NameHeadTest, TwoElementsCloseOnce) {
    PetName* p = openName();
    type(p, "Ann");
    ok(p);
    engine::RefPtr<PetName> hold(p);
    answer("userbaseinfo.asp",
           envelope("0001", R"([{"totalMoney":"2000","username":"Ann"},{"totalMoney":"3000","username":"Bea"}])"));
    // The elements apply in order, so the second one's values remain: "Bea" over "Ann" and 3000
    // over 2000.
    EXPECT_EQ(ZQMData::getInstance()->userName, "Bea");
    EXPECT_EQ(ZQMData::getInstance()->money, 3000);
    EXPECT_EQ(posts["N_SETNAME"], 1);
    EXPECT_EQ(posts["N_SETMONEY"], 1);
    EXPECT_FALSE(p->getParent());
}

TEST_F(NameHeadTest, NameAnswersThatFail) {
    // `dialog` is the expected dialog type; `text` is compared only when that type is DialogTips.
    struct Case {
        const char* name;
        bool transport;
        std::string body;
        int dialog;  // -1: none
        const char* text;
    };
    // Only a refusal shows the server's own message. An answer that parses but is no object, or
    // lacks "code" or "param", ends in the connection-lost dialog, as a transport failure does,
    // while a body that does not parse shows no dialog at all.
    const Case cases[] = {
        {"refused", false, envelope("0009", "[]", "This name is taken"), DialogTips, "This name is taken"},
        {"transport", true, "", DialogConnectionLost, ""},
        {"no code", false, R"({"msg":"x"})", DialogConnectionLost, ""},
        {"not an object", false, "[1]", DialogConnectionLost, ""},
        {"no param", false, R"({"code":"0001","msg":""})", DialogConnectionLost, ""},
        {"unparsable", false, "{nope", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PetName* p = openName();
        type(p, "Alice");
        ok(p);
        // The cases share one fixture and its event log, so the count is taken afresh and only the
        // difference is checked. A transport failure adds one event; an answer that arrived adds
        // none, however bad its body.
        const size_t before = events("PetName onInfo");
        if (c.transport) fail("userbaseinfo.asp");
        else answer("userbaseinfo.asp", c.body);
        // The loading mark has to go in each case, also where no dialog follows; otherwise the
        // user would be left looking at it.
        EXPECT_FALSE(p->getChildByTag(PetName::kLoadingTag));
        EXPECT_EQ(events("PetName onInfo") - before, c.transport ? 1u : 0u);
        EXPECT_TRUE(onStage(p));
        auto d = dialogs(p);
        if (c.dialog < 0) {
            EXPECT_TRUE(d.empty());
        } else {
            ASSERT_EQ(d.size(), 1u);
            EXPECT_EQ(d[0]->getType(), c.dialog);
            EXPECT_EQ(d[0]->getLocalZOrder(), PetName::kDialogZ);
            if (c.dialog == DialogTips) {
                EXPECT_EQ(dialogText(d[0]), c.text);
            }
            // OK empties the field; the dialog stays open.
            d[0]->okTouchcallback(d[0], Touch::Ended);
            EXPECT_TRUE(dialogs(p).empty());
            EXPECT_EQ(p->getField()->getString(), "");
            EXPECT_TRUE(onStage(p));
        }
        EXPECT_EQ(ZQMData::getInstance()->userName, "player");
        EXPECT_EQ(posts["N_SETNAME"], 0);
        p->removeFromParent();
    }
}

TEST_F(NameHeadTest, BackKeyClosesTheDialog) {
    PetName* p = openName();
    engine::RefPtr<PetName> hold(p);
    engine::InputSimulator::backKey();
    runFrames(1);
    EXPECT_FALSE(p->getParent());
    // Closing also takes the dialog's key listener off `root`, so a later back key finds nothing
    // to call.
    EXPECT_EQ(root->getKeyListenerCount(), 0u);
}

TEST_F(NameHeadTest, HeadsNumberedPastMissingPictures) {
    using Kind = SelectHead::Slot::Kind;
    // The add button takes no number, so "head_a" is 1. "head_b" is 2, whose picture is missing:
    // it stays unbound but uses its number up, which leaves 3 for "head_c".
    auto slots = SelectHead::numberHeads({"img_add", "head_a", "head_b", "head_c"}, [](int n) { return n != 2; });
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[0].kind, Kind::Custom);
    EXPECT_EQ(slots[1].kind, Kind::Head);
    EXPECT_EQ(slots[1].number, 1);
    EXPECT_EQ(slots[2].kind, Kind::Unbound);
    EXPECT_EQ(slots[2].number, 2);
    EXPECT_EQ(slots[3].kind, Kind::Head);
    EXPECT_EQ(slots[3].number, 3);

    // The same on a layout whose picture 2 is missing: the third head asks for 3,
    // the second asks for nothing.
    engine::FileUtils::instance().setSearchPaths({std::string(SLOT_TEST_DATA) + "/social/selecthead"});
    SelectHead* s = openHeads();
    auto* scroll = dynamic_cast<engine::ScrollView*>(SlotFunction::seekNodeByName(s->getLayout(), "scroll_head"));
    ASSERT_TRUE(scroll);
    auto children = scroll->getChildren();
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[1]->getTag(), 1);
    // An unbound head does not carry its number as a tag, so a lookup by tag cannot pick it.
    EXPECT_NE(children[2]->getTag(), 2);
    EXPECT_EQ(children[3]->getTag(), 3);
    // Both heads are tapped before anything is checked: a single request, asking for 3, shows that
    // the tap on the unbound head sent nothing.
    for (Node* head : {children[2], children[3]}) engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(head));
    runFrames(1);
    ASSERT_EQ(sent("userbaseinfo.asp").size(), 1u);
    EXPECT_NE(http->at(sent("userbaseinfo.asp")[0]).exchange.body.find("&wantTogettouxiang=3"), std::string::npos);
}

TEST_F(NameHeadTest, BuiltInPictureIsStored) {
    SelectHead* s = openHeads();
    choose(s, 4);
    ASSERT_EQ(sent("userbaseinfo.asp").size(), 1u);
    const auto& ex = http->at(sent("userbaseinfo.asp")[0]).exchange;
    // The same page serves both dialogs; "bigType" is 2 for a picture and 1 for a name.
    EXPECT_EQ(ex.body, "bigType=2&md5=" + ZQMData::getInstance()->md5key() + "&userCode=100234&wantTogettouxiang=4");
    EXPECT_EQ(ex.tag, SelectHead::kRequestTag);
    EXPECT_TRUE(s->getChildByTag(SelectHead::kLoadingTag));
    engine::RefPtr<SelectHead> hold(s);
    answer("userbaseinfo.asp", envelope("0001", R"([{"totalMoney":"2500","touxiangCode":"4"}])"));
    EXPECT_EQ(ZQMData::getInstance()->headCode, "4");
    EXPECT_EQ(ZQMData::getInstance()->money, 2500);
    // Comparing the whole vector checks both that there was one post and that it carried the new
    // code as text.
    EXPECT_EQ(objects["NSETHEAD"], std::vector<std::string>{"4"});
    EXPECT_FALSE(s->getParent());
}

TEST_F(NameHeadTest, HeadAnswersThatFail) {
    struct Case {
        const char* name;
        bool transport;
        std::string body;
        bool dialog;
    };
    // Only a refusal opens a dialog here; the other failures just take the loading mark away. The
    // last case holds a valid balance but no "touxiangCode", and that is not enough to close the
    // chooser or post a change.
    const Case cases[] = {
        {"refused", false, envelope("0012", "[]", "No such picture"), true},
        {"transport", true, "", false},
        {"unparsable", false, "{nope", false},
        {"no code", false, R"({"param":[]})", false},
        {"no head code", false, envelope("0001", R"([{"totalMoney":"7"}])"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectHead* s = openHeads();
        choose(s, 4);
        const size_t before = events("SelectHead");
        if (c.transport) fail("userbaseinfo.asp");
        else answer("userbaseinfo.asp", c.body);
        EXPECT_FALSE(s->getChildByTag(SelectHead::kLoadingTag));
        EXPECT_EQ(events("SelectHead") - before, c.transport ? 1u : 0u);
        EXPECT_TRUE(onStage(s));
        EXPECT_EQ(ZQMData::getInstance()->headCode, "1");
        EXPECT_EQ(posts["NSETHEAD"], 0);
        auto d = dialogs(s);
        ASSERT_EQ(d.size(), c.dialog ? 1u : 0u);
        if (c.dialog) {
            EXPECT_EQ(d[0]->getLocalZOrder(), SelectHead::kDialogZ);
            EXPECT_EQ(dialogText(d[0]), "No such picture");
            d[0]->okTouchcallback(d[0], Touch::Ended);
        }
        // Still usable: the next choice goes out.
        const size_t sentBefore = sent("userbaseinfo.asp").size();
        choose(s, 5);
        EXPECT_EQ(sent("userbaseinfo.asp").size(), sentBefore + 1);
        // Ends the second request too, so the next case has only its own to answer. The event this
        // adds falls before that case takes its `before` count.
        fail("userbaseinfo.asp");
        s->removeFromParent();
    }
}

TEST_F(NameHeadTest, OwnPictureAsksTheHost) {
    SelectHead* s = openHeads();
    Node* add = SlotFunction::seekNodeByName(s->getLayout(), "img_add");
    ASSERT_TRUE(add);
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(add));
    runFrames(1);
    // The host gets the user code first and the service address second. The address is read from
    // the same object the game uses, so the test does not depend on which one is set.
    auto calls = host->callsTo("changeHead");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text(0), "100234");
    EXPECT_EQ(calls[0].text(1), ZQNetWorking::getInstance()->getServiceBase());
}

// Only a server picture's code may name a file and a request.
TEST_F(NameHeadTest, HostCodesThatAreNotPictureCodes) {
    struct Case {
        std::string code;
        bool downloads;
    };
    // The code becomes part of a file name and of a URL, so path and query characters are refused,
    // and so are codes that are too short or too long. Two characters and 65 are both refused;
    // where exactly the bounds lie is not tested.
    const Case cases[] = {{"u100234a", true}, {"", false},    {"ab", false},  {"../x", false},
                          {"a/b", false},     {"x?y", false}, {std::string(65, 'a'), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SelectHead* s = openHeads();
        engine::LogCapture log;
        const size_t before = http->count();
        ZQNotification::post("N_CHANGEHEADBYNET", engine::BoxedString::create(c.code));
        runFrames(1);
        EXPECT_EQ(http->count() - before, c.downloads ? 1u : 0u);
        EXPECT_EQ(s->getChildByTag(SelectHead::kLoadingTag) != nullptr, c.downloads);
        // An accepted code is stored as soon as the download starts, not when it ends; a refused
        // one leaves the old "1".
        EXPECT_EQ(ZQMData::getInstance()->headCode, c.downloads ? c.code : "1");
        if (c.downloads) {
            const auto& ex = http->at(before).exchange;
            EXPECT_NE(ex.url.find("TXImag/u100234a.jpeg"), std::string::npos);
            EXPECT_EQ(ex.tag, c.code);
            fail("TXImag/");
        } else if (!c.code.empty()) {
            // A refused code must not reach the log either. The empty code is left out because
            // every string contains the empty string.
            EXPECT_FALSE(log.contains(c.code));
        }
        // The folder may exist as long as it is empty. The && matters: is_empty would throw on a
        // folder that is not there.
        EXPECT_FALSE(fs::exists(NetSprite::cacheFolder()) && !fs::is_empty(NetSprite::cacheFolder()));
        // The accepted code was written to the shared ZQMData object; without this reset the
        // refused cases after it would not find "1".
        ZQMData::getInstance()->headCode = "1";
        s->removeFromParent();
    }
}

TEST_F(NameHeadTest, DownloadLandsInThePictureCache) {
    const std::string code = "u100234a";
    SelectHead* s = openHeads();
    ZQNotification::post("N_CHANGEHEADBYNET", engine::BoxedString::create(code));
    runFrames(1);
    // A body that is not a picture: nothing written, the chooser stays.
    answer("TXImag/", "<html>not a picture</html>");
    EXPECT_TRUE(onStage(s));
    EXPECT_FALSE(s->getChildByTag(SelectHead::kLoadingTag));
    EXPECT_FALSE(fs::exists(NetSprite::cacheFileFor(code)));
    EXPECT_EQ(posts["NSETHEAD"], 0);

    // Taken only now because the first download left the chooser open; the second one closes it.
    engine::RefPtr<SelectHead> hold(s);
    ZQNotification::post("N_CHANGEHEADBYNET", engine::BoxedString::create(code));
    runFrames(1);
    const std::string jpeg = fixture("ui/head_64.jpg");
    ASSERT_FALSE(jpeg.empty());
    answer("TXImag/", jpeg);
    EXPECT_FALSE(s->getParent());
    // A download posts NSETHEAD without text, unlike a built-in picture, which posts its code.
    EXPECT_EQ(objects["NSETHEAD"], std::vector<std::string>{"<none>"});
    ASSERT_TRUE(fs::exists(NetSprite::cacheFileFor(code)));
    std::ifstream in(NetSprite::cacheFileFor(code), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), jpeg);  // kept as it came
    // The request asks for a .jpeg name, the cache keeps .jpg, and no file with another ending,
    // such as a half-written one, is left beside it.
    for (const auto& entry : fs::directory_iterator(NetSprite::cacheFolder()))
        EXPECT_EQ(entry.path().extension(), ".jpg") << entry.path();
    // A new picture of the code shows the file and asks nothing.
    const size_t before = http->count();
    NetSprite* picture = NetSprite::create();
    root->addChild(picture);
    picture->LoadWithNet(code);
    runFrames(1);
    // An unchanged count shows that the picture came from the file the chooser wrote and not from
    // a second download.
    EXPECT_EQ(http->count(), before);
    EXPECT_EQ(picture->getShownFile(), engine::FileUtils::instance().fullPath(NetSprite::cacheFileFor(code)));
}

// Gone with a request out: no answer reaches it.
TEST_F(NameHeadTest, ClosingWithARequestOutIsClean) {
    PetName* p = openName();
    type(p, "Ann");
    ok(p);
    SelectHead* s = openHeads();
    choose(s, 3);
    ZQNotification::post("N_CHANGEHEADBYNET", engine::BoxedString::create("u100234a"));
    runFrames(1);
    const std::vector<size_t> out = http->waiting();
    // The name, the chosen head and the download, all unanswered.
    ASSERT_EQ(out.size(), 3u);
    p->removeFromParent();
    s->removeFromParent();
    runFrames(1);
    // The body carries both "username" and "touxiangCode", so a name or head handler that still
    // ran would leave a trace in the checks below.
    for (size_t i : out) http->respond(i, 200, envelope("0001", R"([{"username":"X","touxiangCode":"9"}])"));
    runFrames(3);
    EXPECT_EQ(ZQMData::getInstance()->userName, "player");
    EXPECT_EQ(posts["NSETHEAD"], 0);
    EXPECT_EQ(posts["N_SETNAME"], 0);
}

} // namespace
