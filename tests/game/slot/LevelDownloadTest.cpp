// The joining screen: preload phases over small "GameConfig/Common.json"
// fixtures, the join answers and their failures, on a scripted room socket.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/slot/levelDownload.h"
#include "tests/game/slot/SlotTestSupport.h"

namespace {

using engine::AnimationCache;
using engine::SpriteFrameCache;
using engine::TextureCache;

// A level whose own list is empty, beside the shipped ones.
const char* kEmptyLevelTable = R"({"Main":[{"Tag":"normal"}],"Multi":[null,
  {"Tag":"normal","studio":"LevelNormal/SlotTable.csb","loadlist":{},"datalist":{},"DownloadBg":"LevelDownload/Multi_1.jpg"},
  {"Tag":"christmas","studio":"LevelNormal/SlotTable.csb","loadlist":{"LevelNormal/bg_table.jpg":0},"datalist":{}}],
  "Single":[null]})";

// Drives a levelDownload screen from its preload to the answer of the room. show() makes it the
// root's current screen, runToJoin() runs frames until phase 3, where the room socket is opened,
// and JoinAnswerTest goes on from there with accepted connections, answers and failures. Tests
// written over fixtures must write them before show(), because the screen has its preload list as
// soon as it is shown. Textures, sprite frames, animations and the room controller are shared by
// the whole process, so loops over several screens close each one and start with a fresh socket
// transport.
class LevelDownloadTest : public SlotSceneTest {
protected:
    // The table code "-1" is the default and goes into the join path as it is. The result is null
    // if the root did not take the screen as its current one.
    levelDownload* show(int level, const std::string& table = "-1", ZQMData::LevelType type = ZQMData::Multi) {
        // As the root scene's loader screen: window-sized, current.
        root->showScreen(levelDownload::create(level, table, type), GameScene::ModeLevelLoader, true);
        return dynamic_cast<levelDownload*>(root->getCurrentScreen());
    }
    // Empty when the label is not there, so callers must check before turning the text into a
    // number.
    std::string progress(levelDownload* screen) {
        auto* label = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(screen, "lbl_progress"));
        return label ? label->getString() : "";
    }
    // Counts every child with the name, where a lookup by name would return one and hide a second
    // dialog stacked on it.
    size_t joinErrors(levelDownload* screen) {
        size_t n = 0;
        for (engine::Node* c : screen->getChildren())
            if (c->getName() == levelDownload::kJoinErrorName) ++n;
        return n;
    }
};

// Runs a screen through its preload until it asks for the room (or 10 s pass).
void runToJoin(LevelDownloadTest&, levelDownload* screen, const std::function<void()>& frame) {
    // Stops quietly after 400 frames if phase 3 is not reached; the checks of the caller then
    // fail. The frame is passed in so that a test can look at the screen after each one.
    for (int i = 0; i < 400 && screen->getPhase() < 3; ++i) frame();
}

TEST_F(LevelDownloadTest, PreloadPhasesOverCommonFixtures) {
    // An empty string in logged, animation or absent turns that check off. The items count covers
    // the shared file's entries plus the level's own.
    struct Case {
        const char* name;
        const char* common;
        int level;
        size_t items;
        const char* logged;       // a line that must appear, or ""
        const char* animation;    // expected in the cache after the last tick, or ""
        size_t animationFrames;
        const char* absent;       // an animation that must not be cached, or ""
    };
    // The capped range starts at -995 and takes 1000 indices, so it ends at 4; only 0 to 4 have
    // frames, which gives the 5 expected. The far range ends at the largest int, where stepping an
    // int once more would overflow. The shipped shape has two pictures, one animation and level
    // 2's own picture: 4 items. The malformed file adds nothing, which leaves that one picture.
    const Case cases[] = {
        {"empty lists", "{}", 1, 0, "", "", 0, ""},
        {"%s pattern", R"({"ani":{"bad":{"FormatStr":"common_light_%s.png","BagenIndex":0,"EndIndex":8,"delay":0.1}}})",
         1, 1, "animation bad has no usable frame pattern", "", 0, "bad"},
        {"%d%d pattern", R"({"ani":{"bad":{"FormatStr":"common_light_%d%d.png","BagenIndex":0,"EndIndex":8}}})", 1, 1,
         "animation bad has no usable frame pattern", "", 0, "bad"},
        {"no conversion", R"({"ani":{"bad":{"FormatStr":"common_light_0.png","BagenIndex":0,"EndIndex":8}}})", 1, 1,
         "animation bad has no usable frame pattern", "", 0, "bad"},
        {"range capped at 1000 frames",
         R"({"img":{"effect/common_effect.plist":1},"ani":{"capped":{"FormatStr":"common_light_%d.png","BagenIndex":-995,"EndIndex":8,"delay":0.1}}})",
         1, 2, "", "capped", 5, ""},
        {"range at the integer limit",
         R"({"img":{"effect/common_effect.plist":1},"ani":{"far":{"FormatStr":"common_light_%d.png","BagenIndex":2147483000,"EndIndex":2147483647}}})",
         1, 2, "", "", 0, "far"},
        {"all frames missing, the list goes on",
         R"({"ani":{"none":{"FormatStr":"missing_%d.png","BagenIndex":0,"EndIndex":8}},"img":{"effect/common_effect.plist":1}})",
         1, 2, "", "", 0, "none"},
        {"not an object value", R"({"ani":{"bare":3}})", 1, 1, "animation bare has no usable frame pattern", "", 0, "bare"},
        {"malformed file", R"({"img":{)", 2, 1, "GameConfig/Common.json ParseError:", "", 0, ""},
        {"shipped shape",
         R"({"img":{"GameConfig/common_frame.png":0,"effect/common_effect.plist":1},"ani":{"common_light":{"FormatStr":"common_light_%d.png","BagenIndex":0,"EndIndex":8,"delay":0.08}}})",
         2, 4, "", "common_light", 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Level numbers index the list of this table: entry 0 is null, level 1 has nothing of its
        // own and level 2 lists one picture.
        writeFixture("CustomsData.json", kEmptyLevelTable);
        writeFixture("GameConfig/Common.json", c.common);
        // Capturing starts before the screen is made, since a parse error is logged while the
        // lists are read.
        engine::LogCapture log;
        levelDownload* screen = show(c.level);
        ASSERT_NE(screen, nullptr);
        // Keeps the screen valid after the root lets go of it, for the checks and the close below.
        engine::RefPtr<levelDownload> hold(screen);
        EXPECT_EQ(screen->getPreloadList().size(), c.items);
        bool above100 = false;
        runToJoin(*this, screen, [&] {
            runFrames(1);
            std::string p = progress(screen);
            // std::stod throws on an empty string, so frames without a label text are skipped.
            if (!p.empty() && std::stod(p) > 100.0) above100 = true;
        });
        EXPECT_FALSE(above100);
        EXPECT_EQ(progress(screen), "100.00%");
        EXPECT_EQ(socket->count(), 1u) << "the room socket opens after the preload";
        if (*c.logged) {
            size_t n = 0;
            // Steps one character past each match to find the next. The line must appear exactly
            // once, so a message repeated per frame fails too.
            for (size_t at = 0; (at = log.text().find(c.logged, at)) != std::string::npos; ++at) ++n;
            EXPECT_EQ(n, 1u) << log.text();
        }
        if (*c.animation) {
            engine::Animation* a = AnimationCache::instance().getAnimation(c.animation);
            // Stops the test here, because the next line reads the animation.
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->getFrames().size(), c.animationFrames);
        }
        if (*c.absent) {
            EXPECT_EQ(AnimationCache::instance().getAnimation(c.absent), nullptr);
        }
        // Level 2 lists its own picture: it loads even when the shared file is broken.
        if (c.level == 2) {
            EXPECT_NE(TextureCache::instance().getTextureForKey("LevelNormal/bg_table.jpg"), nullptr);
        }
        // Close the screen before emptying the caches it filled. Without the emptying, a later
        // case could find frames or animations of an earlier one, and its absent or frame count
        // check would mean nothing. The new transport sets the connection count back to zero.
        screen->CurrentClose();
        runFrames(1);
        AnimationCache::instance().removeAll();
        SpriteFrameCache::instance().removeAll();
        TextureCache::instance().removeAllTextures();
        newSocketTransport();
    }
}

TEST_F(LevelDownloadTest, ProgressNeverPassesOneHundred) {
    // One item takes the progress to its end in a single step, ten reach it in parts.
    for (int items : {1, 10}) {
        SCOPED_TRACE(items);
        std::string img = "{";
        // Each entry after the first brings its own comma, so the list stays valid JSON for one
        // item as well.
        for (int i = 0; i < items; ++i) img += (i ? "," : "") + std::string("\"pic_") + std::to_string(i) + ".png\":0";
        writeFixture("CustomsData.json", kEmptyLevelTable);
        writeFixture("GameConfig/Common.json", "{\"img\":" + img + "}}");
        levelDownload* screen = show(1);
        engine::RefPtr<levelDownload> hold(screen);
        std::vector<std::string> seen;
        runToJoin(*this, screen, [&] {
            runFrames(1);
            // Keeps each text once while it stays the same, so the list holds the steps of the
            // progress and not its frames.
            if (seen.empty() || seen.back() != progress(screen)) seen.push_back(progress(screen));
        });
        for (const auto& p : seen) EXPECT_LE(std::stod(p), 100.0) << p;
        EXPECT_EQ(seen.back(), "100.00%");
        // Values outside the range are clamped: 190 gives 100 and -5 gives 0.
        screen->setPercentNlabel(190);
        EXPECT_EQ(progress(screen), "100.00%");
        screen->setPercentNlabel(-5);
        EXPECT_EQ(progress(screen), "0.00%");
        screen->CurrentClose();
        runFrames(1);
        newSocketTransport();
    }
}

TEST_F(LevelDownloadTest, TipsByTheme) {
    // The random number picks a tip within the theme: vampire gives prompt4 for 0 and prompt5 for
    // 19. Tags without tips, such as christmas here, give an empty key.
    struct Case {
        const char* tag;
        int random;
        const char* key;
    };
    const Case cases[] = {
        {"dragon", 29, "prompt2"},        {"vampire", 0, "prompt4"},  {"vampire", 19, "prompt5"},
        {"egypt", 25, "prompt9"},         {"romanholiday", 45, "prompt11"}, {"Pirates", 11, "prompt15"},
        {"GWTW", 39, "prompt23"},         {"normal", 10, "prompt18"}, {"christmas", 10, ""},
        {"unknown", 3, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(levelDownload::tipKeyFor(c.tag, c.random), c.key) << c.tag << c.random;
    // Every key the table can pick has a text.
    for (const char* tag : {"dragon", "vampire", "egypt", "romanholiday", "Pirates", "GWTW", "normal"})
        for (int r = 0; r < 40; ++r) EXPECT_FALSE(ZQMData::getInstance()->ReadXMl(levelDownload::tipKeyFor(tag, r)).empty());
}

// Tests from the join on. No fixtures are written here, so level 1 preloads a picture and a card
// sheet, unlike level 1 in the table above.
class JoinAnswerTest : public LevelDownloadTest {
protected:
    // A screen waiting for the room answer on connection 0.
    levelDownload* joining(int level = 1, ZQMData::LevelType type = ZQMData::Multi) {
        // Preload, then one connection, which is accepted but not answered. The time-out is
        // running when this returns.
        levelDownload* screen = show(level, "-1", type);
        runToJoin(*this, screen, [this] { runFrames(1); });
        EXPECT_EQ(socket->count(), 1u);
        socket->accept(0);
        runFrames(1);
        return screen;
    }
    // The result of message() is not checked, because one test sends an answer after the screen
    // has left and its connection may be closed.
    void answer(size_t connection, const std::string& text) {
        socket->message(connection, text);
        runFrames(1);
    }
};

TEST_F(JoinAnswerTest, PathOfTheFirstJoin) {
    // Set up before the join, so the capture covers the connecting as well as the answer.
    engine::LogCapture log;
    levelDownload* screen = joining(3);
    ASSERT_NE(screen, nullptr);
    // The path is made of user, level, table code, a zero and the signature. EXPECT_NE on the
    // position keeps the path out of the output, where a string comparison would print it.
    const std::string sig = ZQMData::getInstance()->md5key();
    // No failure message prints the path: it holds the signature.
    EXPECT_NE(socket->at(0).url.target.find("/100234/3/-1/0/" + sig), std::string::npos);
    answer(0, roomState());
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeSlot);
    EXPECT_FALSE(log.contains(sig));
}

TEST_F(JoinAnswerTest, UnsafeTableCodesOpenNoSocket) {
    // The table code becomes a part of the URL path: a slash would add a segment and a question
    // mark would start the query, which moves the signature out of its place.
    for (const char* table : {"1/2", "x?y"}) {
        levelDownload* screen = show(1, table);
        engine::RefPtr<levelDownload> hold(screen);
        runToJoin(*this, screen, [this] { runFrames(1); });
        // A few frames more, so that a socket opened late would be counted.
        runFrames(5);
        EXPECT_EQ(socket->count(), 0u) << table;
        EXPECT_EQ(joinErrors(screen), 1u) << table;
        screen->CurrentClose();
        runFrames(1);
        newSocketTransport();
    }
}

TEST_F(JoinAnswerTest, UnknownLevelIsRefusedBeforeAnySocket) {
    levelDownload* screen = show(40);
    ASSERT_NE(screen, nullptr);
    // Level 40 has no entry, so there is nothing to preload; two seconds would be enough for a
    // join to start if it were not refused.
    advance(2);
    EXPECT_EQ(socket->count(), 0u);
    EXPECT_EQ(joinErrors(screen), 1u);
    EXPECT_TRUE(screen->getPreloadList().empty());
    ASSERT_TRUE(engine::InputSimulator::tap("btn_ok"));
    runFrames(1);
    // The OK button leads back to the lobby, once.
    EXPECT_EQ(lobbyEntries(), 1u);
}

TEST_F(JoinAnswerTest, FailuresGiveExactlyOneJoinErrorDialog) {
    // The failure is a function because it must happen after joining() has opened connection 0 of
    // that round.
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"error", [this] { socket->error(0, 2); }},
        {"close", [this] { socket->serverClose(0); }},
        {"silence", [this] { advance(20.5); }},
        {"not JSON", [this] { socket->message(0, "room is open"); }},
        {"error then close", [this] { socket->fail(0, 1); }},
    };
    // Each round leaves by the OK button and gets a new transport, so the next connection is index
    // 0 again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        levelDownload* screen = joining();
        engine::RefPtr<levelDownload> hold(screen);
        c.fail();
        // The second frame gives a close that follows an error its chance to open another dialog.
        runFrames(2);
        EXPECT_EQ(joinErrors(screen), 1u);
        EXPECT_FALSE(screen->isScheduled(levelDownload::kTimeoutKey));
        // Longer than the 20.5 s that trigger the time-out in the silence case, so a timer left
        // running would fire in here.
        advance(25);
        EXPECT_EQ(joinErrors(screen), 1u) << "the time-out must not stack a second dialog";
        EXPECT_EQ(wsController::getInstance()->getSocket(), nullptr);
        ASSERT_TRUE(engine::InputSimulator::tap("btn_ok"));
        runFrames(1);
        EXPECT_NE(root->getCurrentScreen(), screen);
        newSocketTransport();
    }
    // Counted over all rounds: five failures, one return to the lobby each.
    EXPECT_EQ(lobbyEntries(), 5u);
}

TEST_F(JoinAnswerTest, RefusedTableAsksAgain) {
    levelDownload* screen = joining();
    engine::RefPtr<levelDownload> hold(screen);
    answer(0, R"({"WebType":"gameOpen","code":"0014","msg":"Table is full","param":{}})");
    // A refusal is an answer too, so the wait ends while the player decides.
    EXPECT_FALSE(screen->isScheduled(levelDownload::kTimeoutKey));
    engine::Node* question = screen->getChildByName(levelDownload::kRetryName);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getLocalZOrder(), levelDownload::kDialogZ);
    ASSERT_TRUE(engine::InputSimulator::tap("btn_ok"));
    runFrames(1);
    EXPECT_EQ(screen->getChildByName(levelDownload::kRetryName), nullptr);
    // Asking again opens a new connection with the same path and starts the time-out and the
    // gameOpen listener anew.
    ASSERT_EQ(socket->count(), 2u);
    EXPECT_EQ(socket->at(1).url.target, socket->at(0).url.target);
    EXPECT_TRUE(screen->isScheduled(levelDownload::kTimeoutKey));
    EXPECT_TRUE(wsController::getInstance()->checkExists("gameOpen"));

    // Refused again, and this time the other button.
    socket->accept(1);
    answer(1, R"({"WebType":"gameOpen","code":"0014","msg":"Table is full","param":{}})");
    // Saying no leaves the screen where it is: no further connection, no timer and no error
    // dialog, even after 30 s.
    ASSERT_TRUE(engine::InputSimulator::tap("btn_no"));
    runFrames(1);
    EXPECT_EQ(screen->getChildByName(levelDownload::kRetryName), nullptr);
    advance(30);
    EXPECT_EQ(socket->count(), 2u);
    EXPECT_FALSE(screen->isScheduled(levelDownload::kTimeoutKey));
    EXPECT_EQ(joinErrors(screen), 0u);
    EXPECT_EQ(root->getCurrentScreen(), screen);
}

TEST_F(JoinAnswerTest, AScreenOffTheStageHearsNoRoomAnswer) {
    levelDownload* screen = joining();
    engine::RefPtr<levelDownload> hold(screen);
    // The RefPtr keeps the object alive, so the silence afterwards comes from its having
    // unregistered and not from its being destroyed.
    root->switchToMain(0);  // left while its socket still waits
    runFrames(1);
    EXPECT_EQ(wsController::getInstance()->clientCount(), 0u);
    // Taken before the answer, because a room state that is heard would switch to the slot, as in
    // the first join.
    const int mode = root->getScreenMode();
    answer(0, roomState());
    // Also covers the time-out, which must not open an error dialog on a screen that was left.
    advance(25);
    EXPECT_EQ(root->getScreenMode(), mode);
    EXPECT_NE(root->getScreenMode(), GameScene::ModeSlot);
    EXPECT_EQ(joinErrors(screen), 0u);
}

TEST_F(JoinAnswerTest, AnswerWithoutCodeOnlyStopsTheWait) {
    levelDownload* screen = joining();
    // The message counts as an answer and ends the time-out, but without a code it neither opens
    // the table nor shows a dialog.
    answer(0, R"({"WebType":"gameOpen","msg":""})");
    EXPECT_FALSE(screen->isScheduled(levelDownload::kTimeoutKey));
    advance(25);
    EXPECT_EQ(joinErrors(screen), 0u);
    EXPECT_EQ(root->getCurrentScreen(), screen);
}

TEST_F(JoinAnswerTest, OtherCodeShowsItsMessageAndOkReleasesThePreloads) {
    levelDownload* screen = joining(1);
    engine::RefPtr<levelDownload> hold(screen);
    // Checked before the refusal, so that their absence after OK proves a release and not a
    // preload that did not happen.
    ASSERT_NE(TextureCache::instance().getTextureForKey("LevelNormal/bg_table.jpg"), nullptr);
    ASSERT_TRUE(SpriteFrameCache::instance().isSheetLoaded("LevelNormal/Card/Card.plist"));
    answer(0, R"({"WebType":"gameOpen","code":"0005","msg":"signature refused","param":{}})");
    auto* dialog = screen->getChildByName(levelDownload::kJoinErrorName);
    ASSERT_NE(dialog, nullptr);
    // The dialog shows the server's own message for a code that has no special handling.
    auto* text = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(dialog, "txt_content"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "signature refused");
    ASSERT_TRUE(engine::InputSimulator::tap("btn_ok"));
    runFrames(1);
    EXPECT_EQ(lobbyEntries(), 1u);
    // OK undoes the preload in each cache, the picture, the sheet and the animation, and takes the
    // screen off the room controller.
    EXPECT_EQ(TextureCache::instance().getTextureForKey("LevelNormal/bg_table.jpg"), nullptr);
    EXPECT_FALSE(SpriteFrameCache::instance().isSheetLoaded("LevelNormal/Card/Card.plist"));
    EXPECT_EQ(AnimationCache::instance().getAnimation("common_light"), nullptr);
    EXPECT_EQ(wsController::getInstance()->clientCount(), 0u);
}

} // namespace
