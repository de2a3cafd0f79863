// HeadFrame: VIP frame pictures by kind and level, only when the artwork exists.
#include <gtest/gtest.h>

#include "game/ui/HeadFrame.h"
#include "tests/game/ui/LblTestSupport.h"

namespace {

using HeadFrames = lbltest::SceneTest;

// Checks how a level string and a kind number become a picture path, and how a HeadFrame node
// applies it. Kinds 0 and 1 share the "R" pictures and kind 2 has its own; other kinds tried here,
// and strings that are not one to three digits, give an empty path. ChangeHeadFrame then leaves
// the current picture in place.
TEST_F(HeadFrames, PictureNamesByKindAndLevel) {
    EXPECT_EQ(HeadFrame::framePicture("3", 2), "headframe/vip_frame_3_icon.png");
    EXPECT_EQ(HeadFrame::framePicture("3", 0), "headframe/vip_frame_R_3.png");
    EXPECT_EQ(HeadFrame::framePicture("12", 1), "headframe/vip_frame_R_12.png");
    EXPECT_EQ(HeadFrame::framePicture("123", 2), "headframe/vip_frame_123_icon.png");
    for (const char* bad : {"", "1234", "../x", "-1", "1a", " 1", "1.0"})
        EXPECT_EQ(HeadFrame::framePicture(bad, 2), "") << bad;
    EXPECT_EQ(HeadFrame::framePicture("3", 5), "");
    EXPECT_EQ(HeadFrame::framePicture("3", -1), "");
}

TEST_F(HeadFrames, LoadsExistingArtAndOtherwiseKeepsTheFrame) {
    HeadFrame* f = HeadFrame::create();
    scene->addChild(f);
    f->setContentSize({150, 150});
    EXPECT_TRUE(f->isCascadeOpacityEnabled());

    // A valid picture is loaded first, so the refused changes below have something to keep.
    f->ChangeHeadFrame("3", 2);
    EXPECT_EQ(f->getTextureFile(), "headframe/vip_frame_3_icon.png");
    EXPECT_TRUE(f->isTextureLoaded());
    // The size set by the owner must win over the size of the loaded picture.
    EXPECT_EQ(f->getContentSize(), engine::Size(150, 150)) << "keeps its owner's size";

    f->ChangeHeadFrame("9", 2);     // no artwork for level 9
    f->ChangeHeadFrame("../x", 2);  // not a level
    f->ChangeHeadFrame("4", 5);     // no such kind
    EXPECT_EQ(f->getTextureFile(), "headframe/vip_frame_3_icon.png");

    f->ChangeHeadFrame("5", 1);
    EXPECT_EQ(f->getTextureFile(), "headframe/vip_frame_R_5.png");
}

} // namespace
