/*
 * Loads sprite sheets from property lists and checks which frames the cache offers before and
 * after a sheet is added, reloaded, replaced by another or removed. Frames are found by name
 * alone, across sheets, so the cache must know which sheet a name currently belongs to. Sprites
 * made from a frame hold on to their rectangle and texture whatever happens in the cache later.
 * The tests write their own sheets where they need overlapping or changing content, all over the
 * same picture.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

class SpriteFrameCacheTest : public SceneTest {
protected:
    // A sheet in the writable folder over the fixture picture, with the given frames.
    std::string writeSheet(const std::string& name, const std::vector<std::pair<std::string, Rect>>& frames) {
        // The sheet names its picture without a folder, so the picture is copied beside it. A test
        // may write several sheets, and without skip_existing the second copy would throw because
        // the file is already there.
        std::filesystem::copy_file(FileUtils::instance().fullPath("sheets/cards.png"), writablePath() + "cards.png",
                                   std::filesystem::copy_options::skip_existing);
        std::string xml = "<plist><dict><key>texture</key><string>cards.png</string><key>frames</key><dict>";
        for (auto& [n, r] : frames) {
            xml += "<key>" + n + "</key><dict>";
            const std::pair<const char*, float> fields[] = {
                {"x", r.origin.x}, {"y", r.origin.y}, {"w", r.size.width}, {"h", r.size.height}};
            // The cast cuts off fractions, so frames passed in should have whole numbers: {16, 0,
            // 16, 24} becomes x 16, y 0, w 16, h 24.
            for (auto& [k, v] : fields) xml += "<key>" + std::string(k) + "</key><integer>" + std::to_string(int(v)) + "</integer>";
            xml += "</dict>";
        }
        return writeFile(name, xml + "</dict></dict></plist>");
    }
    SpriteFrameCache& cache = SpriteFrameCache::instance();
};

TEST_F(SpriteFrameCacheTest, SheetFramesCarryTheirRectanglesAndTexture) {
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/cards.plist"));
    EXPECT_EQ(cache.getFrameCount(), 10u);
    // Frames are 16 x 24 in rows of eight. Card 7 is the last in the first row, x = 7 * 16 = 112;
    // card 9 is the second in the next row, x = (9 - 8) * 16 = 16 and y = 24.
    struct Case {
        const char* name;
        Rect rect;
    } cases[] = {{"card_0.png", {0, 0, 16, 24}}, {"card_7.png", {112, 0, 16, 24}}, {"card_9.png", {16, 24, 16, 24}}};
    // The picture is cached under its path including the sheet's folder.
    Texture2D* sheet = TextureCache::instance().getTextureForKey("sheets/cards.png");
    ASSERT_NE(sheet, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteFrame* f = cache.getSpriteFrameByName(c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getRect(), c.rect);
        EXPECT_EQ(f->getTexture(), sheet);
        Sprite* s = Sprite::createWithSpriteFrameName(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getTextureRect(), c.rect);
        EXPECT_EQ(s->getContentSize(), Size(16, 24));
        EXPECT_TRUE(s->isFrameDisplayed(f));
    }
    EXPECT_EQ(cache.getSpriteFrameByName("card_10.png"), nullptr);
    // Capture starts after the plain cache lookup above, so the single line counted is the one
    // from the failed sprite creation.
    LogCapture log;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("card_10.png"), nullptr);
    EXPECT_EQ(lines(log), 1);
}

TEST_F(SpriteFrameCacheTest, AddingASheetAgainReplacesItsFrames) {
    std::string plist = writeSheet("sheet.plist", {{"a.png", {0, 0, 16, 24}}, {"b.png", {16, 0, 16, 24}}});
    ASSERT_TRUE(cache.addSpriteFramesWithFile(plist));
    RefPtr<Sprite> holder(Sprite::createWithSpriteFrameName("a.png"));

    // The same path gets new content: "a.png" moves and shrinks, "b.png" disappears and "c.png" is
    // new. Adding must therefore read the file again and not stop because the sheet is already
    // loaded.
    writeSheet("sheet.plist", {{"a.png", {32, 0, 8, 8}}, {"c.png", {48, 0, 16, 24}}});
    ASSERT_TRUE(cache.addSpriteFramesWithFile(plist));
    EXPECT_EQ(cache.getSpriteFrameByName("b.png"), nullptr);  // gone with the old content
    ASSERT_NE(cache.getSpriteFrameByName("a.png"), nullptr);
    EXPECT_EQ(cache.getSpriteFrameByName("a.png")->getRect(), Rect(32, 0, 8, 8));
    EXPECT_NE(cache.getSpriteFrameByName("c.png"), nullptr);
    EXPECT_EQ(holder->getTextureRect(), Rect(0, 0, 16, 24));  // a sprite keeps the frame it showed

    cache.removeSpriteFramesFromFile(plist);
    EXPECT_FALSE(cache.isSheetLoaded(plist));
    EXPECT_EQ(cache.getSpriteFrameByName("a.png"), nullptr);
    EXPECT_EQ(cache.getSpriteFrameByName("c.png"), nullptr);
    ASSERT_NE(holder->getTexture(), nullptr);
    // The sprite still has the whole 128 pixel wide picture, not just its 16 pixel frame, although
    // the sheet is gone from the cache.
    EXPECT_EQ(holder->getTexture()->getPixelsWide(), 128);
}

TEST_F(SpriteFrameCacheTest, RemovingASheetKeepsFramesAnotherSheetTookOver) {
    std::string one = writeSheet("one.plist", {{"shared.png", {0, 0, 16, 24}}, {"only_one.png", {16, 0, 16, 24}}});
    std::string two = writeSheet("two.plist", {{"shared.png", {32, 0, 16, 24}}});
    ASSERT_TRUE(cache.addSpriteFramesWithFile(one));
    // Loaded second, this sheet becomes the owner of "shared.png". Swapping the two loads would
    // change which sheet's removal takes the frame away.
    ASSERT_TRUE(cache.addSpriteFramesWithFile(two));
    cache.removeSpriteFramesFromFile(one);
    EXPECT_EQ(cache.getSpriteFrameByName("only_one.png"), nullptr);
    ASSERT_NE(cache.getSpriteFrameByName("shared.png"), nullptr);
    // The x of 32 comes from the second sheet; the first one had 0.
    EXPECT_EQ(cache.getSpriteFrameByName("shared.png")->getRect().origin.x, 32);
}

TEST_F(SpriteFrameCacheTest, UnreadableSheetAddsNothingWithOneLogLine) {
    std::string noPicture = writeFile("lost.plist",
                                      "<plist><dict><key>texture</key><string>nope.png</string><key>frames</key>"
                                      "<dict><key>x.png</key><dict><key>w</key><integer>4</integer></dict></dict>"
                                      "</dict></plist>");
    // Four ways to fail: no such file, XML that breaks off, a well-formed sheet whose picture is
    // missing, and a list without a frames dictionary.
    const std::string files[] = {"sheets/missing.plist", writeFile("broken.plist", "<plist><dict><key>"), noPicture,
                                 writeFile("noframes.plist", "<plist><dict><key>other</key><string>x</string></dict></plist>")};
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        LogCapture log;
        EXPECT_FALSE(cache.addSpriteFramesWithFile(f));
        EXPECT_EQ(lines(log), 1) << log.text();
        // Matters most for the sheet with the missing picture: its "x.png" entry is readable but
        // must not be registered.
        EXPECT_EQ(cache.getFrameCount(), 0u);
    }
}

} // namespace
