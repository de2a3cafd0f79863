// The room panel's online-players strip and the adventure tile's reels, end to
// end: "checkPeopleOnline.asp" of the in-process server over loopback.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/ListView.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/Customs_level.h"
#include "game/lobby/level_faces.h"
#include "game/lobby/smallSlot.h"
#include "game/social/UserInfo_Main.h"
#include "game/lobby/singleLevel.h"
#include "testserver/MapRankPages.h"
#include "testserver/OnlinePages.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

// Pages through the online-players strip by calling its list callback with this event value, which
// stands in for a drag past the right end. Each call asks the server for a further page, and the
// tests compare the list's item count with the pager's own page count and ready state. The fixture
// can make the first requests fail, which separates failed requests, which are retried, from
// unreadable replies, which are not. The item values show which page or strip an entry came from.
constexpr int kBounceRight = 8;

// Depth first and starting with the node itself, so the first match in child order wins. Null is
// accepted and returned, which lets callers pass a lookup that may have failed.
template <class T>
T* findUnder(engine::Node* node) {
    if (!node) return nullptr;
    if (auto* t = dynamic_cast<T*>(node)) return t;
    for (engine::Node* c : node->getChildren())
        if (T* t = findUnder<T>(c)) return t;
    return nullptr;
}

class LobbyStripE2E : public TableE2E {
protected:
    LobbyStripE2E() : TableE2E("linux-strip-0001") {}
    // For derived fixtures: the first `failFirst` requests for the strip fail in the given way and
    // later ones are answered normally.
    explicit LobbyStripE2E(int failFirst, testserver::Fault::Kind kind = testserver::Fault::Kind::Status500,
                           const char* device = "linux-strip-0002")
        : TableE2E(device), failFirst_(failFirst), kind_(kind) {}
    // Sets the fault before the lobby can ask for its first page. It reads the members set by the
    // constructor, so a derived fixture only has to pass other values.
    void installMore() override {
        online = testserver::OnlinePages::install(server);
        testserver::MapRankPages::install(server);  // the adventure map's progress
        if (failFirst_ > 0) {
            testserver::Fault fault = testserver::Fault::of(kind_);
            fault.times = failFirst_;
            server.setPageFault("checkPeopleOnline.asp", fault);
        }
    }
    CustomsScene* lobby() const { return dynamic_cast<CustomsScene*>(root->getCurrentScreen()); }
    level_faces* strip() const { return lobby() ? findUnder<level_faces>(lobby()->getRoomPanel()) : nullptr; }
    // Waits for an exact count, so a page added twice runs into the limit instead of passing. The
    // strip is looked up on each poll because the lobby may not exist yet.
    bool items(size_t n) {
        return pumpUntil([this, n] { return strip() && strip()->getList()->getItemCount() == n; }, 10);
    }

    std::shared_ptr<testserver::OnlinePages> online;

private:
    // Zero installs no fault at all.
    int failFirst_ = 0;
    testserver::Fault::Kind kind_ = testserver::Fault::Kind::Status500;
};

TEST_F(LobbyStripE2E, TheRoomStripLoadsTenAPageATapOpensThatPlayersPanelAndTheReelsSpin) {
    // The server has 23 players, which arrive as 10, 10 and 3. A fourth request brings an empty
    // page.
    ASSERT_TRUE(items(10));
    level_faces* faces = strip();
    faces->listMoveCallback(faces->getList(), kBounceRight);
    ASSERT_TRUE(items(20));
    faces->listMoveCallback(faces->getList(), kBounceRight);
    ASSERT_TRUE(items(23));
    faces->listMoveCallback(faces->getList(), kBounceRight);
    // The empty page leaves the item count at 23, so only the pager can tell that the reply has
    // come: four pages counted and ready again.
    ASSERT_TRUE(pumpUntil([faces] { return faces->getPager().pages() == 4 && faces->getPager().isReady(); }, 10));
    EXPECT_EQ(faces->getList()->getItemCount(), 23u);
    EXPECT_EQ(faces->getList()->getItems()[0]->getValueSlot().asString(), "200000");

    advance(1.0);  // the room panel's fade-in
    engine::Widget* cell = faces->getList()->getItems()[1];
    // The list has been paged to the right, so it is moved back to its start to bring the second
    // cell into view before the cell's position is read.
    faces->getList()->jumpToLeft();
    runFrames(1);
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(cell));
    ASSERT_TRUE(pumpUntil([this] { return childOf<UserInfo_Main>(lobby()) != nullptr; }, 10));
    EXPECT_EQ(childOf<UserInfo_Main>(lobby())->getLocalZOrder(), 4);

    smallSlot* reels = findUnder<smallSlot>(lobby()->getRoomPanel());
    ASSERT_NE(reels, nullptr);
    EXPECT_EQ(reels->getChildrenCount(), 20u);
    EXPECT_EQ(reels->getParent()->getName(), "pel_clip");
    EXPECT_EQ(reels->getContentSize(), reels->getParent()->getContentSize());
}

// Two failures with status 500 are fewer than the attempts the strip makes, so the third request
// succeeds.
class LobbyStripRetryE2E : public LobbyStripE2E {
protected:
    LobbyStripRetryE2E() : LobbyStripE2E(2) {}
};

TEST_F(LobbyStripRetryE2E, TwoFailedAttemptsAreRetriedAndTheFirstPageArrives) {
    ASSERT_TRUE(items(10));
    // Failed attempts do not count as pages; otherwise this would be 3.
    EXPECT_EQ(strip()->getPager().pages(), 1);
}

TEST_F(LobbyStripE2E, TheMapsStripAsksForTheSinglePlayerLevels) {
    ASSERT_TRUE(items(10));
    advance(1.0);
    ASSERT_TRUE(engine::InputSimulator::tap("btn_adventure"));
    level_faces* mapStrip = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        runFrames(1);
        auto* map = dynamic_cast<singleLevel*>(lobby()->getRoomPanel()->getChildByTag(Customs_level::kTagSwap));
        mapStrip = map ? findUnder<level_faces>(map) : nullptr;
        return mapStrip && mapStrip->getList()->getItemCount() == 10;
    }, 10));
    // The room's strip starts at "200000", so this value shows that the map's list was filled by
    // its own request.
    EXPECT_EQ(mapStrip->getList()->getItems()[0]->getValueSlot().asString(), "300000");
    std::vector<std::string> kinds;
    // Collects "checkType" in request order. The exact comparison also proves that each strip
    // asked just once: "0" for the room, then "1" for the map.
    for (const auto& r : server.requests())
        if (r.route == "checkPeopleOnline.asp")
            for (const auto& [k, v] : r.form)
                if (k == "checkType") kinds.push_back(v);
    EXPECT_EQ(kinds, (std::vector<std::string>{"0", "1"}));
}

TEST_F(LobbyStripE2E, AReplyOfAnotherCodeIsStillApplied) {
    ASSERT_TRUE(items(10));
    // Changed only after the first page is in, so the second page alone carries the other code.
    online->setCode("0009");
    strip()->listMoveCallback(strip()->getList(), kBounceRight);
    ASSERT_TRUE(items(20));
    EXPECT_EQ(strip()->getPager().pages(), 2);
    EXPECT_TRUE(strip()->getPager().isReady());
    // Index 10 is the first entry of the second page, and its value continues from the first:
    // 200000 + 10.
    EXPECT_EQ(strip()->getList()->getItems()[10]->getValueSlot().asString(), "200010");
}

// One unreadable reply, then normal ones.
class LobbyStripNotJsonE2E : public LobbyStripE2E {
protected:
    LobbyStripNotJsonE2E() : LobbyStripE2E(1, testserver::Fault::Kind::NotJson, "linux-strip-0003") {}
};

TEST_F(LobbyStripNotJsonE2E, ANonJsonReplyAddsNothingAndTheNextBounceAsksForTheFirstPageAgain) {
    ASSERT_TRUE(pumpUntil([this] { return strip() && server.count("checkPeopleOnline.asp") == 1; }, 10));
    // The pager must become ready again after a reply it could not use, or the later bounce would
    // be ignored.
    ASSERT_TRUE(pumpUntil([this] { return strip()->getPager().isReady(); }, 10));
    runFrames(10);
    advance(5.0);  // no retry for a reply that came
    EXPECT_EQ(server.count("checkPeopleOnline.asp"), 1);
    EXPECT_EQ(strip()->getList()->getItemCount(), 0u);
    // The page count stays at 0, so the next request starts from the beginning instead of skipping
    // ten players.
    EXPECT_EQ(strip()->getPager().pages(), 0);
    strip()->listMoveCallback(strip()->getList(), kBounceRight);
    ASSERT_TRUE(items(10));
    const auto requests = server.requests();
    // Overwritten on each match, so it ends with the value of the latest request, the one caused
    // by the bounce.
    std::string minimum;
    for (const auto& r : requests)
        if (r.route == "checkPeopleOnline.asp")
            for (const auto& [k, v] : r.form)
                if (k == "peopleNumMin") minimum = v;
    EXPECT_EQ(minimum, "0");
}

} // namespace
