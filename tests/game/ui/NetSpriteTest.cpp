// NetSprite without a network: which codes name which picture, the cache read,
// masking on the render texture's record, and fitting the picture to the node.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/ui/NetSprite.h"
#include "tests/game/ui/LblTestSupport.h"

using engine::BlendFactor;
using engine::RefPtr;
using engine::Size;
namespace fs = std::filesystem;

namespace {

// Shown files may carry a folder in front, so the tests compare only the end of a path. The length
// test comes first because the unsigned subtraction would wrap for a tail longer than the string.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class NetSpriteLocal : public lbltest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::FileUtils::instance().addSearchPath(SLOT_TEST_DATA);
        // The networking object is a shared instance that may already hold requests, so tests
        // count from this mark instead of from zero.
        pendingBefore = ZQNetWorking::getInstance()->getPending().size();
    }
    size_t requestsSent() const { return ZQNetWorking::getInstance()->getPending().size() - pendingBefore; }
    // Puts a fixture into the picture cache under `code`.
    void seedCache(const std::string& code, const std::string& fixture) {
        // The folder has to be there first, since copying a file does not create missing parent
        // folders.
        fs::create_directories(NetSprite::cacheFolder());
        fs::copy_file(std::string(SLOT_TEST_DATA) + "/ui/" + fixture, NetSprite::cacheFileFor(code),
                      fs::copy_options::overwrite_existing);
    }
    NetSprite* make() {
        NetSprite* s = NetSprite::create();
        scene->addChild(s);
        return s;
    }
    size_t pendingBefore = 0;
};

// A code of one or two digits is built in, and a longer one of letters, digits, underscore or
// hyphen goes to the server, up to 64 characters. The characters matter as well as the length: "."
// is short enough for a stock picture but refused, and so is the two-byte accented letter.
TEST_F(NetSpriteLocal, CodesAreClassified) {
    struct Case {
        std::string code;
        NetSprite::CodeKind kind;
    } cases[] = {
        {"", NetSprite::CodeKind::BuiltIn},     {"7", NetSprite::CodeKind::BuiltIn},
        {"12", NetSprite::CodeKind::BuiltIn},   {"abc", NetSprite::CodeKind::Server},
        {"A_b-9", NetSprite::CodeKind::Server}, {std::string(64, 'x'), NetSprite::CodeKind::Server},
        {"../x", NetSprite::CodeKind::Refused}, {"a/b", NetSprite::CodeKind::Refused},
        {"x?y", NetSprite::CodeKind::Refused},  {"a b", NetSprite::CodeKind::Refused},
        {"ab.c", NetSprite::CodeKind::Refused}, {std::string(65, 'x'), NetSprite::CodeKind::Refused},
        {".", NetSprite::CodeKind::Refused},    {"/", NetSprite::CodeKind::Refused},
        {"%", NetSprite::CodeKind::Refused},    {"#", NetSprite::CodeKind::Refused},
        {"\xc3\xa9", NetSprite::CodeKind::Refused}, {"x/../../dialog_bg", NetSprite::CodeKind::Refused},
    };
    for (const Case& c : cases) EXPECT_EQ(NetSprite::classify(c.code), c.kind) << "'" << c.code << "'";
}

TEST_F(NetSpriteLocal, ShortCodesShowStockPicturesWithoutARequest) {
    NetSprite* s = make();
    EXPECT_EQ(s->getContentSize(), Size(178, 178));
    EXPECT_EQ(s->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    for (const char* code : {"7", "12"}) {
        s->LoadWithNet(code, true);
        EXPECT_TRUE(endsWith(s->getShownFile(), std::string("head/head_") + code + ".png")) << s->getShownFile();
    }
    s->LoadWithNet("", true);  // "head/head_.png" does not ship: the picture stays
    EXPECT_TRUE(endsWith(s->getShownFile(), "head/head_12.png"));
    // The code is recorded even though no picture was found for it, so the name and the picture
    // shown can differ.
    EXPECT_EQ(s->getCodeName(), "");
    EXPECT_EQ(requestsSent(), 0u);
}

TEST_F(NetSpriteLocal, RefusedCodesShowTheStockHeadAndTouchNothing) {
    for (const std::string& code : std::vector<std::string>{"../x", "a/b", "x?y", "a b", "ab.c", std::string(65, 'q'),
                                                          "x/../../dialog_bg"}) {
        NetSprite* s = make();
        s->LoadWithNet(code, false);
        EXPECT_TRUE(endsWith(s->getShownFile(), "head/head_1.png")) << code;
        // The code is kept exactly as given, although the picture comes from the stock head.
        EXPECT_EQ(s->getCodeName(), code);
    }
    EXPECT_EQ(requestsSent(), 0u);
    // After seven refused codes there is still no cache folder, so a refusal has to come before
    // any step that prepares the cache.
    EXPECT_FALSE(fs::exists(NetSprite::cacheFolder()));
}

TEST_F(NetSpriteLocal, CachedCodeShowsFromTheCacheMasked) {
    seedCache("abc", "head_64.jpg");
    NetSprite* s = make();
    s->LoadWithNet("abc", true);
    // A picture found in the cache is enough; no request goes out to refresh it.
    EXPECT_EQ(requestsSent(), 0u);
    EXPECT_TRUE(endsWith(s->getShownFile(), "userCache/head_abc.jpg")) << s->getShownFile();
    EXPECT_EQ(s->getSourceSize(), Size(64, 64));

    engine::Texture2D* masked = s->getMaskedTexture();
    ASSERT_NE(masked, nullptr);
    EXPECT_TRUE(masked->isRenderTarget());
    EXPECT_EQ(masked->getContentSize(), Size(64, 64));
    // What is on screen is the render target, not the loaded file, which is only an input to it.
    EXPECT_EQ(s->getPicture()->getTexture(), masked);
    EXPECT_TRUE(s->getPicture()->isFlippedY());
    const auto& draws = masked->getDrawRecords();
    ASSERT_EQ(draws.size(), 2u);
    // The 178-pixel mask, scaled to the picture, replaces; the picture keeps the mask's alpha.
    EXPECT_TRUE(endsWith(draws[0].texture, "head_stencil.png")) << draws[0].texture;
    // Source times one plus destination times zero: the mask overwrites whatever the target held,
    // alpha included. It has to be drawn first, because the next draw reads that alpha.
    EXPECT_EQ(draws[0].blend.src, BlendFactor::One);
    EXPECT_EQ(draws[0].blend.dst, BlendFactor::Zero);
    EXPECT_EQ(draws[0].bounds, engine::Rect(0, 0, 64, 64));
    EXPECT_TRUE(endsWith(draws[1].texture, "userCache/head_abc.jpg")) << draws[1].texture;
    // The picture is multiplied by the alpha already in the target and the mask's own colour is
    // dropped. Where the mask's alpha is 0 nothing remains, at one half the picture keeps half its
    // value, and at 1 it passes unchanged.
    EXPECT_EQ(draws[1].blend.src, BlendFactor::DstAlpha);
    EXPECT_EQ(draws[1].blend.dst, BlendFactor::Zero);
    EXPECT_EQ(draws[1].bounds, engine::Rect(0, 0, 64, 64));
    // Filling the node: 178 / 64.
    EXPECT_FLOAT_EQ(s->getPicture()->getScaleX(), 178.0f / 64);
}

TEST_F(NetSpriteLocal, MasksFromAFileOrASpriteFrame) {
    // The frames must be registered before the load below, which looks the mask up by its frame
    // name.
    ASSERT_TRUE(engine::SpriteFrameCache::instance().addSpriteFramesWithFile("ui/stencils.plist"));
    seedCache("abc", "head_64.jpg");
    NetSprite* s = make();
    // With 1 the name is a sprite frame, so the draw record names the sheet that holds it; with 0,
    // as for the banner below, it is a picture file of its own.
    s->setClipImg("Slot_user_egypt_stencil.png", 1);
    s->LoadWithNet("abc");
    ASSERT_NE(s->getMaskedTexture(), nullptr);
    EXPECT_TRUE(endsWith(s->getMaskedTexture()->getDrawRecords()[0].texture, "ui/stencils.png"));
    EXPECT_EQ(s->getMaskedTexture()->getDrawRecords()[0].bounds.size, Size(64, 64));

    NetSprite* banner = make();
    banner->setClipImg("BannerTips/BannerTips_stencil.png", 0);
    banner->LoadWithNet("7");
    ASSERT_NE(banner->getMaskedTexture(), nullptr);
    const auto& draws = banner->getMaskedTexture()->getDrawRecords();
    EXPECT_TRUE(endsWith(draws[0].texture, "BannerTips/BannerTips_stencil.png"));
    EXPECT_EQ(draws[0].bounds.size, Size(178, 178));  // the 120-pixel mask scaled to the head
}

TEST_F(NetSpriteLocal, OldMaskedTextureIsReleasedOnChangeAndInTheDestructor) {
    // This reference keeps the sprite alive after it leaves the scene, so the test decides when
    // the destructor runs.
    RefPtr<NetSprite> s(make());
    s->LoadWithNet("7");
    RefPtr<engine::Texture2D> first(s->getMaskedTexture());
    ASSERT_TRUE(first);
    runFrames(1);  // drain the autorelease pool: only real holders remain
    // One reference is the test's own; anything above it belongs to the sprite side. Without that
    // check, a count of 1 later on would not prove a release.
    EXPECT_GT(first->getReferenceCount(), 1u);
    s->LoadWithNet("8");
    runFrames(1);
    EXPECT_NE(s->getMaskedTexture(), first.get());
    EXPECT_EQ(first->getReferenceCount(), 1u) << "neither the sprite nor the NetSprite holds it";

    RefPtr<engine::Texture2D> second(s->getMaskedTexture());
    s->removeFromParent();
    // Leaving the scene dropped the parent's reference, so this gives up the last one and the
    // destructor must let go of the texture.
    s.reset();
    runFrames(1);
    EXPECT_EQ(second->getReferenceCount(), 1u);
}

TEST_F(NetSpriteLocal, DamagedCacheFileIsDeletedAndFetchedAgain) {
    seedCache("abc", "truncated.jpg");
    NetSprite* s = make();
    s->LoadWithNet("abc", true);
    // The damaged file has to go, or the next load of this code would find it in the cache again.
    // The single request then asks for a new copy.
    EXPECT_FALSE(fs::exists(NetSprite::cacheFileFor("abc")));
    EXPECT_EQ(requestsSent(), 1u);
    EXPECT_TRUE(endsWith(s->getShownFile(), "head/head_1.png"));  // the placeholder meanwhile
    EXPECT_EQ(ZQNetWorking::getInstance()->getPending().back()->tag, "img");
}

// One fitting example: a cached picture, the node's size, the part of the texture expected to
// show, in texture pixels, and the one scale used for both axes.
struct FitCase {
    const char* fixture;
    Size node;
    engine::Rect rect;
    float scale;
};

class NetSpriteFit : public NetSpriteLocal, public ::testing::WithParamInterface<FitCase> {};

// The scale is the larger of node width over texture width and node height over texture height, so
// the node is filled without distortion and the excess is cut. For 120 by 60 in a node of 100 by
// 100 the ratios are 0.83 and 1.67; at 1.67 the node needs 60 of the 120 pixels across.
TEST_P(NetSpriteFit, CutsInsideTheTextureAndFillsTheNode) {
    const FitCase& c = GetParam();
    seedCache("pic", c.fixture);
    NetSprite* s = make();
    s->LoadWithNet("pic");
    // The size changes after the picture is in place, so the cut and the scale have to be worked
    // out again here, not only on loading.
    s->setContentSize(c.node);
    engine::Sprite* p = s->getPicture();
    EXPECT_EQ(p->getTextureRect(), c.rect);
    EXPECT_FLOAT_EQ(p->getScaleX(), c.scale);
    EXPECT_FLOAT_EQ(p->getScaleY(), c.scale);
    EXPECT_EQ(p->getPosition(), engine::Vec2(c.node.width / 2, c.node.height / 2));
    const Size tex = p->getTexture()->getContentSize();
    const engine::Rect r = p->getTextureRect();
    EXPECT_GE(r.getMinX(), 0);
    EXPECT_GE(r.getMinY(), 0);
    EXPECT_LE(r.getMaxX(), tex.width);
    EXPECT_LE(r.getMaxY(), tex.height);
    // Shown at the node's size.
    EXPECT_FLOAT_EQ(r.size.width * c.scale, c.node.width);
    EXPECT_FLOAT_EQ(r.size.height * c.scale, c.node.height);
}

// Excess width is cut evenly on both sides: (120 - 60) / 2 = 30 in the fourth row. Excess height
// is cut from the low y end only: 64 - 32 = 32 in the first row and 60 - 30 = 30 in the last.
INSTANTIATE_TEST_SUITE_P(
    Sizes, NetSpriteFit,
    ::testing::Values(FitCase{"head_64.jpg", {100, 50}, {0, 32, 64, 32}, 100.0f / 64},   // (0, ph - pw/2, pw, pw/2)
                      FitCase{"head_64.jpg", {178, 178}, {0, 0, 64, 64}, 178.0f / 64},
                      FitCase{"head_64.jpg", {50, 100}, {16, 0, 32, 64}, 50.0f / 32},    // taller than wide
                      FitCase{"wide_120x60.jpg", {100, 100}, {30, 0, 60, 60}, 100.0f / 60},
                      FitCase{"wide_120x60.jpg", {100, 25}, {0, 30, 120, 30}, 100.0f / 120}));

} // namespace
