// The online-players strip: its paging rules without a scene, then the strip
// on a scripted transport (pages, bounces, failures, cells and their taps).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/input/InputSimulator.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/ScrollView.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/lobby/LobbyScreens.h"
#include "game/lobby/level_faces.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace {

using engine::ScriptedHttpTransport;
using Screen = LobbyScreens::Screen;

constexpr const char* kPage = "checkPeopleOnline.asp";
// listMoveCallback takes the event as a plain int, so the tests can call it directly instead of
// scrolling the list to its end.
constexpr int kBounceRight = static_cast<int>(engine::ScrollView::EventType::BounceRight);

// The offset is ten times the pages loaded, so two pages give peopleNumMin=20. The level type
// picks checkType: 0 for Multi, 1 for Single, -1 for Main.
TEST(FacesPagerTest, BodiesAskTenMorePerPageWithTheRoomKindOfTheLevelType) {
    struct Case {
        int levelType, pages;
        const char* body;
    } cases[] = {
        {ZQMData::Multi, 0, "userCode=100234&checkType=0&peopleNumMin=0"},
        {ZQMData::Multi, 1, "userCode=100234&checkType=0&peopleNumMin=10"},
        {ZQMData::Single, 2, "userCode=100234&checkType=1&peopleNumMin=20"},
        {ZQMData::Main, 0, "userCode=100234&checkType=-1&peopleNumMin=0"},
    };
    for (const Case& c : cases) EXPECT_EQ(FacesPager::body("100234", c.levelType, c.pages), c.body);
    // The user code is percent-encoded; a raw & would otherwise cut the field short and start
    // another.
    EXPECT_EQ(FacesPager::body("a b&c", ZQMData::Multi, 0), "userCode=a%20b%26c&checkType=0&peopleNumMin=0");
}

// begin claims the single request slot, and failed tells whether to send again. The first two
// failures return true and keep the slot; the third returns false and frees it without counting a
// page.
TEST(FacesPagerTest, OneRequestAtATimeAndTwoRetriesThenReadyAgain) {
    FacesPager pager;
    EXPECT_TRUE(pager.begin());
    EXPECT_FALSE(pager.begin());  // pending
    EXPECT_TRUE(pager.failed());
    EXPECT_TRUE(pager.failed());
    EXPECT_FALSE(pager.isReady());
    EXPECT_FALSE(pager.failed());  // attempts spent
    EXPECT_TRUE(pager.isReady());
    EXPECT_EQ(pager.pages(), 0);
    // A fresh request has its own two retries.
    EXPECT_TRUE(pager.begin());
    EXPECT_TRUE(pager.failed());
    // A loaded page frees the slot, counts the page and forgets the earlier failure, so the next
    // request again gets two retries before failed returns false.
    pager.pageLoaded();
    EXPECT_TRUE(pager.isReady());
    EXPECT_EQ(pager.pages(), 1);
    EXPECT_TRUE(pager.begin());
    EXPECT_TRUE(pager.failed());
    EXPECT_TRUE(pager.failed());
    EXPECT_FALSE(pager.failed());
}

// Builds a reply with count people numbered from first: page(20, 3) holds p20 to p22 with the
// codes u20 to u22. The commas go between people, so a count of zero still gives valid JSON.
std::string page(int first, int count, const std::string& code = "0001") {
    std::string people;
    for (int i = first; i < first + count; ++i) {
        if (i > first) people += ",";
        people += R"({"userName":"p)" + std::to_string(i) + R"(","touxiangCode":"3","userCode":"u)" +
                  std::to_string(i) + R"(","VIPLevel":"2"})";
    }
    return R"({"code":")" + code + R"(","msg":"","param":[{"peopleNum":[)" + people + "]}]}";
}

// Runs the strip on a bare scene with a transport that leaves page requests open until a test
// answers them, which gives each test control over when a reply arrives.
class LevelFacesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        host = std::make_unique<TestHost>();
        http = ScriptedHttpTransport::make();
        engine::HttpClient::getInstance()->setTransport(http);
        // Picture requests fail at once, so cells can be built without a test having to answer for
        // them.
        http->when("TXImag", ScriptedHttpTransport::failure("no pictures here"));
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        // Set before a strip is opened, since the request sent on opening already carries it.
        ZQMData::getInstance()->userCode = "100234";
        runFrames(1);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the host goes while the engine is still up.
        host.reset();
        EngineTest::TearDown();
    }
    level_faces* open(int type = ZQMData::Multi) {
        level_faces* strip = level_faces::create(type);
        if (strip) scene->addChild(strip);
        runFrames(1);
        return strip;
    }
    // Indexes of the page requests among everything sent, pictures left out. Answered ones stay
    // in, so back() is the newest request and size() is the number sent so far.
    std::vector<size_t> sent() const {
        std::vector<size_t> out;
        for (size_t i = 0; i < http->count(); ++i)
            if (http->at(i).exchange.url.find(kPage) != std::string::npos) out.push_back(i);
        return out;
    }
    // A failed ASSERT here leaves just this helper; the calling test carries on.
    void answerLast(const std::string& body, long status = 200) {
        ASSERT_FALSE(sent().empty());
        http->respond(sent().back(), status, body);
        runFrames(2);
    }
    // Adds a bool to the count, so a call counts as 1 when both the event name and the panel name
    // match.
    size_t warnings() const {
        size_t n = 0;
        for (const auto& c : host->callsTo("appStatistics"))
            n += c.text(0) == AppStatistics::eventName(stts_netwarning) && c.text(1) == "level_faces";
        return n;
    }

    std::unique_ptr<TestHost> host;
    std::shared_ptr<ScriptedHttpTransport> http;
    engine::Scene* scene = nullptr;
};

TEST_F(LevelFacesTest, EachRightEndBounceLoadsTheNextTenAndABounceWhilePendingSendsNothing) {
    level_faces* strip = open();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(http->at(sent()[0]).exchange.body, "userCode=100234&checkType=0&peopleNumMin=0");
    EXPECT_EQ(http->at(sent()[0]).exchange.tag, "onlion");
    // The first page is still open, so this bounce is dropped and not queued: after the answer
    // below the list holds ten people and no further request has gone out.
    strip->listMoveCallback(strip->getList(), kBounceRight);
    EXPECT_EQ(sent().size(), 1u);
    answerLast(page(0, 10));
    EXPECT_EQ(strip->getList()->getItemCount(), 10u);
    // Other scroll events load nothing.
    strip->listMoveCallback(strip->getList(), static_cast<int>(engine::ScrollView::EventType::BounceLeft));
    EXPECT_EQ(sent().size(), 1u);
    strip->listMoveCallback(strip->getList(), kBounceRight);
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(http->at(sent()[1]).exchange.body, "userCode=100234&checkType=0&peopleNumMin=10");
    // An empty page still counts; pages only grow.
    answerLast(R"({"code":"0001","msg":"","param":[{"peopleNum":[]}]})");
    strip->listMoveCallback(strip->getList(), kBounceRight);
    ASSERT_EQ(sent().size(), 3u);
    EXPECT_EQ(http->at(sent()[2]).exchange.body, "userCode=100234&checkType=0&peopleNumMin=20");
    // The list grows by the people received, 10 + 0 + 3 = 13, while the pager counts replies and
    // reaches 3.
    answerLast(page(20, 3, "0009"));  // another code is applied all the same
    EXPECT_EQ(strip->getList()->getItemCount(), 13u);
    EXPECT_EQ(strip->getPager().pages(), 3);
}

TEST_F(LevelFacesTest, TheMapsStripAsksForTheSinglePlayerLevels) {
    open(ZQMData::Single);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(http->at(sent()[0]).exchange.body, "userCode=100234&checkType=1&peopleNumMin=0");
}

TEST_F(LevelFacesTest, ATransportFailureIsSentTwiceMoreTwoSecondsApartThenTheStripWaitsForABounce) {
    level_faces* strip = open();
    // Status 500 is handled like a broken connection: it logs a warning and starts the wait for
    // the next try.
    answerLast("", 500);
    EXPECT_EQ(warnings(), 1u);
    // Checks both sides of the two-second wait: nothing at about 1.9 s, the repeat by about 2.1 s.
    advance(1.9);
    EXPECT_EQ(sent().size(), 1u);
    advance(0.2);
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(http->at(sent()[1]).exchange.body, http->at(sent()[0]).exchange.body);
    // The slot stays taken between a failure and the end of its retries, so a bounce cannot slip
    // in an extra request.
    strip->listMoveCallback(strip->getList(), kBounceRight);  // still pending
    EXPECT_EQ(sent().size(), 2u);
    http->fail(sent().back(), "refused");
    runFrames(2);
    advance(2.1);
    ASSERT_EQ(sent().size(), 3u);
    http->fail(sent().back(), "refused");
    runFrames(2);
    // Far longer than the retry gap, so a fourth automatic try would have shown up. The three
    // warnings below match the three failures.
    advance(10);
    EXPECT_EQ(sent().size(), 3u);
    EXPECT_EQ(warnings(), 3u);
    EXPECT_TRUE(strip->getPager().isReady());
    strip->listMoveCallback(strip->getList(), kBounceRight);
    ASSERT_EQ(sent().size(), 4u);
    // The page count did not move, so the bounce asks for the first ten again.
    EXPECT_EQ(http->at(sent()[3]).exchange.body, "userCode=100234&checkType=0&peopleNumMin=0");
}

TEST_F(LevelFacesTest, AnUnparsableReplyAddsNothingAndLeavesTheStripReady) {
    level_faces* strip = open();
    // Unlike a transport failure, a body that cannot be read is neither retried nor logged. The
    // slot is freed without counting a page, so the next bounce repeats the same offset.
    answerLast("not json");
    EXPECT_EQ(strip->getList()->getItemCount(), 0u);
    EXPECT_EQ(strip->getPager().pages(), 0);
    EXPECT_EQ(warnings(), 0u);
    strip->listMoveCallback(strip->getList(), kBounceRight);
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(http->at(sent()[1]).exchange.body, "userCode=100234&checkType=0&peopleNumMin=0");
}

TEST_F(LevelFacesTest, CellsShowThePlayerAndATapPostsTheirPanel) {
    std::vector<LobbyScreens::Args> asked;
    // Takes the place of the player panel and keeps the arguments, so the test can see whom the
    // tap asked for.
    LobbyScreens::setFactory(Screen::UserInfo_Main, [&asked](const LobbyScreens::Args& a) -> engine::Node* {
        asked.push_back(a);
        return engine::Node::create();
    });
    int posted = 0;
    // Counts posts that carry an object, which here is the panel to be added.
    ZQNotification::add(scene, [&posted](engine::Ref* o) { posted += o != nullptr; }, "N_MAINADDCHILD");
    level_faces* strip = open();
    answerLast(page(0, 2));
    const engine::Size cell = level_faces::cellSize();
    EXPECT_FLOAT_EQ(cell.height, strip->getList()->getContentSize().height);
    // The cell takes the list's height and three quarters of it as width, so a height of 100 gives
    // 75.
    EXPECT_FLOAT_EQ(cell.width, cell.height * 0.75f);
    auto items = strip->getList()->getItems();
    ASSERT_EQ(items.size(), 2u);
    // The cell carries the user code in its value slot, and the tap passes that code to the panel
    // as text. The label shows the name instead.
    EXPECT_EQ(items[1]->getValueSlot().asString(), "u1");
    auto* name = dynamic_cast<engine::Label*>(items[1]->getChildByName("lbl_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "p1");
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(items[1]));
    runFrames(1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "u1");
    EXPECT_EQ(asked[0].number, 1);
    EXPECT_EQ(posted, 1);
    // The observer refers to the local counter, so it must be gone before the test returns.
    ZQNotification::removeAll(scene);
}

TEST_F(LevelFacesTest, AReplyAfterTheStripLeftTheStageAddsNothing) {
    // Held so that the strip outlives its removal and its list and pager can still be read.
    engine::RefPtr<level_faces> strip(open());
    strip->removeFromParent();
    runFrames(1);
    ASSERT_EQ(sent().size(), 1u);
    http->respond(sent()[0], 200, page(0, 10));
    runFrames(2);
    EXPECT_EQ(strip->getList()->getItemCount(), 0u);
    EXPECT_EQ(strip->getPager().pages(), 0);
    // Leaving the stage frees the request slot too; otherwise the pager would wait for a reply
    // that is no longer delivered.
    EXPECT_TRUE(strip->getPager().isReady());
}

} // namespace
