// The room panel's online-players strip and the adventure tile's reels, end to
// end: "checkPeopleOnline.asp" of the in-process server over loopback.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/ListView.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/Customs_level.h"
#include "game/lobby/level_faces.h"
#include "game/lobby/smallSlot.h"
#include "game/social/UserInfo_Main.h"
#include "testserver/OnlinePages.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

constexpr int kBounceRight = 8;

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
    explicit LobbyStripE2E(int failFirst) : TableE2E("linux-strip-0002"), failFirst_(failFirst) {}
    void installMore() override {
        testserver::OnlinePages::install(server);
        if (failFirst_ > 0) {
            testserver::Fault fault = testserver::Fault::of(testserver::Fault::Kind::Status500);
            fault.times = failFirst_;
            server.setPageFault("checkPeopleOnline.asp", fault);
        }
    }
    CustomsScene* lobby() const { return dynamic_cast<CustomsScene*>(root->getCurrentScreen()); }
    level_faces* strip() const { return lobby() ? findUnder<level_faces>(lobby()->getRoomPanel()) : nullptr; }
    bool items(size_t n) {
        return pumpUntil([this, n] { return strip() && strip()->getList()->getItemCount() == n; }, 10);
    }

private:
    int failFirst_ = 0;
};

TEST_F(LobbyStripE2E, TheRoomStripLoadsTenAPageATapOpensThatPlayersPanelAndTheReelsSpin) {
    ASSERT_TRUE(items(10));
    level_faces* faces = strip();
    faces->listMoveCallback(faces->getList(), kBounceRight);
    ASSERT_TRUE(items(20));
    faces->listMoveCallback(faces->getList(), kBounceRight);
    ASSERT_TRUE(items(23));
    faces->listMoveCallback(faces->getList(), kBounceRight);
    ASSERT_TRUE(pumpUntil([faces] { return faces->getPager().pages() == 4 && faces->getPager().isReady(); }, 10));
    EXPECT_EQ(faces->getList()->getItemCount(), 23u);
    EXPECT_EQ(faces->getList()->getItems()[0]->getValueSlot().asString(), "200000");

    advance(1.0);  // the room panel's fade-in
    engine::Widget* cell = faces->getList()->getItems()[1];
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

class LobbyStripRetryE2E : public LobbyStripE2E {
protected:
    LobbyStripRetryE2E() : LobbyStripE2E(2) {}
};

TEST_F(LobbyStripRetryE2E, TwoFailedAttemptsAreRetriedAndTheFirstPageArrives) {
    ASSERT_TRUE(items(10));
    EXPECT_EQ(strip()->getPager().pages(), 1);
}

} // namespace
