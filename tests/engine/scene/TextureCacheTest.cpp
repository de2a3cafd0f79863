/*
 * Loads pictures by name, by full path and from memory, and checks what the texture cache keeps
 * and what sprites make of it. Different names of one file lead to one shared texture, while a
 * failed load leaves no entry behind. Removing a texture only ends the cache's hold on it, so a
 * sprite showing it goes on working. The last test covers how a sprite's rectangle determines its
 * size and which of its settings are independent.
 */
#include <gtest/gtest.h>

#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

using TextureCacheTest = SceneTest;

// A literal with its embedded zero bytes.
template <size_t N>
std::string bytes(const char (&s)[N]) {
    // N includes the closing zero of the literal, hence N - 1. The length has to be passed, since
    // a string built from the pointer alone would end at the first zero byte, and the header case
    // below starts with one.
    return std::string(s, N - 1);
}

TEST_F(TextureCacheTest, SizesComeFromThePictureHeaders) {
    struct Case {
        const char* file;
        int width, height;
        ImageFormat format;
        bool alpha;
    } cases[] = {
        {"pic_48x32.png", 48, 32, ImageFormat::Png, true},
        {"other/pic_20x10.png", 20, 10, ImageFormat::Png, true},
        {"sheets/cards.png", 128, 48, ImageFormat::Png, true},  // 8 x 2 frames of 16 x 24
        {"dialog_bg.jpg", 720, 1280, ImageFormat::Jpeg, false}, // packaged asset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Texture2D* t = TextureCache::instance().addImage(c.file);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), c.width);
        EXPECT_EQ(t->getPixelsHigh(), c.height);
        EXPECT_EQ(t->getFormat(), c.format);
        EXPECT_EQ(t->hasAlpha(), c.alpha);
        // The texture remembers the resolved path, not the short name it was asked for.
        EXPECT_EQ(t->getPath(), FileUtils::instance().fullPath(c.file));
        Sprite* s = Sprite::create(c.file);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getTexture(), t);  // one texture per file
        EXPECT_EQ(s->getContentSize(), Size(float(c.width), float(c.height)));
    }
}

TEST_F(TextureCacheTest, MissingOrUndecodablePictureGivesNullAndOneLogLine) {
    // These eight bytes open every PNG file, so a check of the signature alone would take the
    // cases built on it for pictures.
    std::string png = bytes("\x89PNG\r\n\x1a\n");
    struct Case {
        const char* name;
        std::string bytes;  // written to the writable folder; empty name: not written
    } cases[] = {
        {"", ""},                                        // no such file
        {"text.png", "just some text, not a picture"},
        {"empty.png", ""},
        {"signature_only.png", png},
        {"bad_header.png", png + bytes("\0\0\0\rIHDRxxxxxxxxxxxxxxxxx")},  // wrong CRC
        {"bad.jpg", bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00garbage")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = *c.name ? writeFile(c.name, c.bytes) : "nowhere/missing.png";
        {
            LogCapture log;
            EXPECT_EQ(TextureCache::instance().addImage(file), nullptr);
            EXPECT_EQ(lines(log), 1) << log.text();
        }
        {
            // The second try on the same file must log again, so a failure is not silently
            // remembered. Creating a sprite adds no further line of its own to that of the failed
            // load.
            LogCapture log;
            EXPECT_EQ(Sprite::create(file), nullptr);
            EXPECT_EQ(lines(log), 1) << log.text();
        }
        // A failed load must not leave a null entry under the file's name.
        EXPECT_EQ(TextureCache::instance().getTextureCount(), 0u);
    }
    LogCapture log;
    std::string garbage = "not a picture";
    // Data from memory follows the same rule as a file: null and one log line.
    EXPECT_EQ(Texture2D::createWithData(reinterpret_cast<const unsigned char*>(garbage.data()), garbage.size()), nullptr);
    EXPECT_EQ(lines(log), 1);
}

TEST_F(TextureCacheTest, PictureFromMemoryReadsItsHeader) {
    FileUtils::Data bytes = FileUtils::instance().readData("pic_48x32.png");
    Texture2D* t = Texture2D::createWithData(bytes.data(), bytes.size());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), Size(48, 32));
    // No file stands behind this texture, so its path is empty. The key given to addTexture is
    // just a name: it ends in .jpg here although the bytes came from a PNG.
    EXPECT_TRUE(t->getPath().empty());
    TextureCache::instance().addTexture(t, "downloaded/head_abc.jpg");
    EXPECT_EQ(TextureCache::instance().getTextureForKey("downloaded/head_abc.jpg"), t);
}

TEST_F(TextureCacheTest, RemovedTextureStaysValidForItsSprite) {
    TextureCache& cache = TextureCache::instance();
    // The RefPtrs keep the sprites alive over the frames run below; a bare pointer would be left
    // to the pool.
    RefPtr<Sprite> byKey(Sprite::create("pic_48x32.png"));
    RefPtr<Sprite> byTexture(Sprite::create("other/pic_20x10.png"));
    ASSERT_TRUE(byKey && byTexture);
    Texture2D* first = byKey->getTexture();

    // Removal by the name it was loaded with, and by the texture itself.
    cache.removeTextureForKey("pic_48x32.png");
    cache.removeTexture(byTexture->getTexture());
    EXPECT_EQ(cache.getTextureCount(), 0u);
    EXPECT_EQ(cache.getTextureForKey("pic_48x32.png"), nullptr);
    runFrames(2);  // the pool drains: only the sprites hold the textures now

    // The one reference left is the sprite's own; a higher count would mean that the cache or the
    // pool still holds the texture.
    EXPECT_EQ(byKey->getTexture()->getReferenceCount(), 1u);
    EXPECT_EQ(byKey->getTexture()->getContentSize(), Size(48, 32));
    EXPECT_EQ(byTexture->getTexture()->getContentSize(), Size(20, 10));

    // Loading again makes a new texture; the sprite keeps its own.
    Texture2D* again = cache.addImage("pic_48x32.png");
    ASSERT_NE(again, nullptr);
    // The old texture is still alive in its sprite, so its address cannot have been reused and
    // different pointers really mean different textures.
    EXPECT_NE(again, first);
    EXPECT_EQ(byKey->getTexture(), first);
}

TEST_F(TextureCacheTest, KeyFollowsTheSearchPathsAndAnyNameOfTheFile) {
    TextureCache& cache = TextureCache::instance();
    Texture2D* relative = cache.addImage("pic_48x32.png");
    std::string full = FileUtils::instance().fullPath("pic_48x32.png");
    EXPECT_EQ(cache.addImage(full), relative);
    EXPECT_EQ(cache.getTextureForKey(full), relative);
    EXPECT_EQ(cache.getTextureCount(), 1u);
    cache.removeTextureForKey(full);  // the full path removes what the short name loaded
    EXPECT_EQ(cache.getTextureForKey("pic_48x32.png"), nullptr);
}

TEST_F(TextureCacheTest, SpriteRectFlipsAndBlend) {
    // With a rectangle given, the content size is that of the rectangle, 10 x 12, and not of the
    // 48 x 32 picture. A later setTextureRect resizes the sprite again.
    Sprite* s = Sprite::create("pic_48x32.png", Rect(4, 2, 10, 12));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(10, 12));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    s->setTextureRect(Rect(0, 0, 30, 5));
    EXPECT_EQ(s->getContentSize(), Size(30, 5));
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::alphaPremultiplied());
    s->setBlendFunc({BlendFactor::DstColor, BlendFactor::One});
    // Flipping one axis must leave the blend function and the other axis as they were.
    s->setFlippedY(true);
    EXPECT_EQ(s->getBlendFunc(), BlendFunc({BlendFactor::DstColor, BlendFactor::One}));
    EXPECT_TRUE(s->isFlippedY());
    EXPECT_FALSE(s->isFlippedX());
    // A failed texture change keeps what is shown.
    LogCapture log;
    EXPECT_FALSE(s->setTexture("missing.png"));
    EXPECT_EQ(s->getContentSize(), Size(30, 5));
    EXPECT_EQ(lines(log), 1);
}

} // namespace
