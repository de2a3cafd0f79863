/*
 * Checks the treasure map's timetable as plain arithmetic, without a scene. A test fills in the
 * plan's inputs, calls plan() and reads back the times in seconds, the flags and the number of
 * pieces shown. The same object can be planned again after an input changes. The growth of the
 * reveal is checked apart from that, one frame at a time.
 */
#include <gtest/gtest.h>

#include "game/slot/CardMapPlan.h"

namespace {

TEST(CardMapPlan, ModesGiveTheirTimersBannerAndStepEnd) {
    struct Case {
        const char* name;
        bool layout, newPiece, complete;
        int coins, pieces;
        float closable, close, money;
        bool banner, reveal, ends;
    } cases[] = {
        {"browse", true, false, false, 50000, 3, 0, 5, -1, false, false, false},
        {"browse a full map", true, false, true, 50000, 6, 0, 5, -1, false, false, false},
        {"new piece, partial map with coins", true, true, false, 50000, 3, 1, 4, -1, false, false, true},
        {"new piece completes, coins", true, true, true, 50000, 6, 3, 10, 4, true, true, true},
        {"new piece completes, no coins", true, true, true, 0, 6, 3, 9, -1, false, true, true},
        {"missing layout, new piece", false, true, false, 50000, 3, 0, 1, -1, false, false, true},
        {"missing layout, browse", false, false, false, 0, 3, 0, 1, -1, false, false, false},
    };
    // When a new piece completes the map, landing takes 1 s and the reveal 300 / 150 = 2 s, so it
    // can be closed at 3. Coins put the credit at 4 and the close at 10 instead of 9. A moneyAt of
    // -1 means no credit. A full map that is only browsed gets neither reveal nor banner, and a
    // missing layout still ends the step for a new piece.
    for (const auto& c : cases) {
        CardMapPlan p;
        p.layoutExists = c.layout;
        p.newPiece = c.newPiece;
        p.complete = c.complete;
        p.coins = c.coins;
        p.pieces = c.pieces;
        p.layoutPieces = 6;
        p.revealWidth = 300;  // 2 s at 150 px a second
        p.plan();
        EXPECT_FLOAT_EQ(p.closableAt, c.closable) << c.name;
        EXPECT_FLOAT_EQ(p.closeAt, c.close) << c.name;
        EXPECT_FLOAT_EQ(p.moneyAt, c.money) << c.name;
        EXPECT_EQ(p.banner, c.banner) << c.name;
        EXPECT_EQ(p.reveal, c.reveal) << c.name;
        EXPECT_EQ(p.endsStep, c.ends) << c.name;
    }
}

TEST(CardMapPlan, MissingPiecesAreSkippedAndTheMapGoesOn) {
    CardMapPlan p;
    p.newPiece = true;
    p.pieces = 9;  // more than the layout's six
    p.layoutPieces = 6;
    p.plan();
    EXPECT_EQ(p.piecesShown, 6);
    EXPECT_FALSE(p.landing);  // piece 9 does not exist
    // Without a landing its second falls away: 3 s here against 4 s for piece 4 below.
    EXPECT_FLOAT_EQ(p.closeAt, 3);

    // The plan object is used again, so plan() has to work out every result afresh and keep
    // nothing from the run before.
    p.pieces = 0;  // new-piece mode with nothing owned
    p.plan();
    EXPECT_EQ(p.piecesShown, 0);
    EXPECT_FALSE(p.landing);
    EXPECT_FLOAT_EQ(p.closableAt, 0);

    p.pieces = -2;
    p.plan();
    EXPECT_EQ(p.piecesShown, 0);

    p.pieces = 4;
    p.plan();
    EXPECT_TRUE(p.landing);
    EXPECT_FLOAT_EQ(p.closeAt, 4);
}

TEST(CardMapPlan, RevealEndsAtTheFullWidth) {
    bool done = false;
    float w = 0;
    int frames = 0;
    // The frame limit turns a reveal that never finishes into a failed check instead of an endless
    // loop.
    while (!done && frames < 1000) {
        w = CardMapPlan::revealStep(w, 0.025f, 100, done);
        ++frames;
    }
    // 150 px a second over 0.025 s is 3.75 px. After 26 frames the width is 97.5; the 27th would
    // reach 101.25 and is cut to 100.
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(w, 100);  // no sliver left uncut
    EXPECT_EQ(frames, 27);    // 3.75 px a frame
    done = true;
    EXPECT_FLOAT_EQ(CardMapPlan::revealStep(0, 0.025f, 0, done), 0);
    EXPECT_TRUE(done);
}

} // namespace
