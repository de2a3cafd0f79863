// RollLabel: the marquee's holds, speed and restarts, and texts that fit.
#include <gtest/gtest.h>

#include <string>

#include "game/ui/RollLabel.h"
#include "tests/game/ui/LblTestSupport.h"

namespace {

class Roll : public lbltest::SceneTest {
protected:
    // A system font of 20: every narrow character is 10 wide.
    RollLabel* make() {
        RollLabel* l = RollLabel::create();
        l->setSystemFontSize(20);
        scene->addChild(l);
        return l;
    }
    static std::string chars(int n) { return std::string(static_cast<size_t>(n), 'a'); }
};

TEST_F(Roll, AFittingTextNeverScrolls) {
    RollLabel* l = make();
    l->setString(chars(15));  // 150 wide
    l->run(200);
    advance(10);
    EXPECT_FALSE(l->isScrolling());
    EXPECT_FALSE(l->isEnabled());
    EXPECT_EQ(l->getWindow().origin.x, 0);
    EXPECT_FLOAT_EQ(l->getWindow().size.width, 150);
}

TEST_F(Roll, HoldsScrollsHoldsAndStartsAgain) {
    RollLabel* l = make();
    l->setString(chars(30));  // 300 wide in a window of 200
    l->run(200);              // before the content update: the update decides
    EXPECT_FLOAT_EQ(l->getTextWidth(), 0) << "the update is lazy";
    auto xAt = [&](double seconds) {
        advance(seconds);
        return l->getWindow().origin.x;
    };
    // Times are cumulative from here; one frame of slack at each edge.
    EXPECT_FLOAT_EQ(xAt(1.0), 0);
    EXPECT_FLOAT_EQ(xAt(1.95), 0);                    // 2.95 s
    EXPECT_NEAR(xAt(1.05), 50, 2.6);                  // 4 s
    EXPECT_FLOAT_EQ(l->getWindow().size.width, 200);
    EXPECT_FLOAT_EQ(xAt(1.05), 100);                  // 5.05 s
    EXPECT_FLOAT_EQ(xAt(1.5), 100);                   // 6.55 s
    EXPECT_FLOAT_EQ(xAt(1.4), 100);                   // 7.95 s
    EXPECT_FLOAT_EQ(xAt(0.25), 0);                    // 8.2 s: back at the start
    EXPECT_FLOAT_EQ(xAt(2.7), 0);                     // 10.9 s: the new opening hold
    EXPECT_GT(xAt(0.3), 0);                           // 11.2 s: scrolling again
    EXPECT_FLOAT_EQ(l->getTextWidth(), 300);
}

TEST_F(Roll, RunAfterTheUpdateDecidesItself) {
    RollLabel* l = make();
    l->setString(chars(30));
    EXPECT_FLOAT_EQ(l->getContentSize().width, 300);  // runs the update now
    l->run(200);
    EXPECT_TRUE(l->isScrolling());
    advance(4);
    EXPECT_GT(l->getWindow().origin.x, 0);
}

TEST_F(Roll, ANewTextInMidPassStartsAtTheLeft) {
    RollLabel* l = make();
    l->setString(chars(40));
    l->run(200);
    advance(4.5);
    ASSERT_GT(l->getWindow().origin.x, 50);
    l->setString(chars(35));
    EXPECT_FALSE(l->isScrolling());  // stopped until the new text is run
    l->run(200);
    runFrames(2);
    EXPECT_LT(l->getWindow().origin.x, 5);
    EXPECT_TRUE(l->isScrolling());
    // A new text that fits stops the marquee.
    l->setString(chars(5));
    l->run(200);
    advance(5);
    EXPECT_FALSE(l->isScrolling());
    EXPECT_EQ(l->getWindow().origin.x, 0);
}

TEST_F(Roll, AnEmptyTextDisables) {
    RollLabel* l = make();
    l->setString("");
    l->run(100);
    runFrames(2);
    EXPECT_FALSE(l->isEnabled());
    EXPECT_FALSE(l->isScrolling());
}

} // namespace
