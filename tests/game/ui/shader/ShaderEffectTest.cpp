/*
 * Checks how ShaderEffect assigns shader programs to drawable nodes and how ZQUIButton applies the
 * same effects to one picture of a button. Both report through a bool whether anything was
 * changed, and a refused call must leave the earlier program in place. Results are read from the
 * node's program kind, and the programs themselves from the shared cache under their names.
 * ShaderEffect's instance is requested before the cache is read, as the programs are expected
 * there from then on.
 */
#include <string>

#include "engine/core/Director.h"
#include "engine/scene/DrawState.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ShaderProgram.h"
#include "engine/scene/Sprite.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Button.h"
#include "game/framework/ZQMData.h"
#include "game/ui/ShaderEffect.h"
#include "game/ui/ZQUIButton.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::ProgramKind;

class ShaderEffectTest : public EngineTest {
protected:
    // Only for nodes that are Drawable: the result of the cast is used unchecked, so null or a
    // plain Node would crash here.
    static ProgramKind kindOf(engine::Node* node) { return dynamic_cast<engine::Drawable*>(node)->getProgramKind(); }
};

TEST_F(ShaderEffectTest, EachTypeSetsItsProgramAndAnUnknownTypeChangesNothing) {
    // The field changes is the expected return value, and kind is the program expected after the
    // call.
    struct Case {
        int type;
        bool changes;
        ProgramKind kind;
    };
    const Case cases[] = {
        {ShaderGrey, true, ProgramKind::Grey},
        {ShaderBloom, true, ProgramKind::Bloom},
        {ShaderDefault, true, ProgramKind::Default},
        {3, false, ProgramKind::Bloom},  // the bloom set before stays
        {-1, false, ProgramKind::Bloom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        engine::Sprite* sprite = engine::Sprite::create("head/head_1.png");
        ASSERT_NE(sprite, nullptr);
        // Every case starts from Bloom, not from the default. That makes the ShaderDefault row a
        // real change, and lets the rows for 3 and -1 show that a refused call keeps what was set.
        ShaderEffect::getInstance()->setShader(sprite, ShaderBloom);
        EXPECT_EQ(ShaderEffect::getInstance()->setShader(sprite, c.type), c.changes);
        EXPECT_EQ(kindOf(sprite), c.kind);
    }
    auto& cache = engine::ShaderProgramCache::instance();
    ASSERT_NE(cache.getProgram("SHADER_GREY"), nullptr);
    ASSERT_NE(cache.getProgram("SHADER_BLOOM"), nullptr);
    engine::Sprite* sprite = engine::Sprite::create("head/head_1.png");
    ShaderEffect::getInstance()->setShader(sprite, ShaderGrey);
    // Compares pointers, not kinds: the sprite must use the very program held in the cache, not
    // another one of the same kind.
    EXPECT_EQ(dynamic_cast<engine::Drawable*>(sprite)->getProgram(), cache.getProgram("SHADER_GREY"));
}

// A plain Node has no program to set, and null has no node at all; both must give false without a
// crash.
TEST_F(ShaderEffectTest, ANodeThatDrawsNothingIsRefused) {
    EXPECT_FALSE(ShaderEffect::getInstance()->setShader(engine::Node::create(), ShaderGrey));
    EXPECT_FALSE(ShaderEffect::getInstance()->setShader(nullptr, ShaderGrey));
}

// A hot update writes first in the search paths; shader files there are never read.
TEST_F(ShaderEffectTest, HotUpdatedShaderFilesLeaveBothProgramsAsBuilt) {
    auto& files = engine::FileUtils::instance();
    const std::string writePath = ZQMData::getZQWiritePath();
    ASSERT_TRUE(files.createFolder(writePath + "Shaders"));
    // One override is valid shader text with a different effect and the other cannot compile.
    // Reading either would show up as a changed picture or a failed build.
    ASSERT_TRUE(files.writeText(writePath + "Shaders/example_greyScale.fsh", "void main() { discard; }"));
    ASSERT_TRUE(files.writeText(writePath + "Shaders/example_bloom.fsh", "not even GLSL"));
    files.addSearchPath(writePath, engine::FileUtils::Position::Front);
    // Proves that the override really wins the path lookup. Without this the test could pass
    // merely because the files were never found.
    ASSERT_EQ(files.fullPath("Shaders/example_bloom.fsh"), writePath + "Shaders/example_bloom.fsh");

    // Asked for only after the override files are in place, so that building the programs would
    // meet them if it searched for files.
    ShaderEffect::getInstance();
    auto& cache = engine::ShaderProgramCache::instance();
    ASSERT_NE(cache.getProgram("SHADER_GREY"), nullptr);
    ASSERT_NE(cache.getProgram("SHADER_BLOOM"), nullptr);
    EXPECT_EQ(cache.getProgram("SHADER_GREY")->getKind(), ProgramKind::Grey);
    EXPECT_EQ(cache.getProgram("SHADER_BLOOM")->getKind(), ProgramKind::Bloom);
}

// The button gets three different pictures, so each state has a renderer that can be changed and
// compared with the other two.
TEST_F(ShaderEffectTest, ChangeImgToEffectSetsOnlyTheChosenPicture) {
    engine::Button* button = engine::Button::create("head/head_1.png", "sdklogin.png", "head_stencil.png");
    ASSERT_NE(button, nullptr);
    ZQUIButton wrapper(button);
    EXPECT_TRUE(wrapper.ChangeImgToEffect(ImgPressed, ShaderBloom));
    EXPECT_EQ(kindOf(button->getRendererClicked()), ProgramKind::Bloom);
    EXPECT_EQ(kindOf(button->getRendererNormal()), ProgramKind::Default);
    EXPECT_EQ(kindOf(button->getRendererDisabled()), ProgramKind::Default);

    // A second, temporary wrapper works on the same button. The bloom set through the first one
    // must survive, as the effect lives in the button's renderers and not in the wrapper.
    EXPECT_TRUE(ZQUIButton(button).ChangeImgToEffect(ImgDisabled, ShaderGrey));
    EXPECT_EQ(kindOf(button->getRendererDisabled()), ProgramKind::Grey);
    EXPECT_EQ(kindOf(button->getRendererClicked()), ProgramKind::Bloom);
    EXPECT_EQ(kindOf(button->getRendererNormal()), ProgramKind::Default);

    EXPECT_FALSE(wrapper.ChangeImgToEffect(3, ShaderGrey));        // no such picture
    EXPECT_FALSE(wrapper.ChangeImgToEffect(ImgNormal, 3));         // no such look
    EXPECT_EQ(kindOf(button->getRendererNormal()), ProgramKind::Default);
}

// With one file given, only the normal picture is loaded. The pressed renderer exists but has
// nothing to show, so the call returns false and leaves its program at Default. A wrapper around
// null is refused too.
TEST_F(ShaderEffectTest, ChangeImgToEffectSkipsAPictureThatWasNeverLoaded) {
    engine::Button* button = engine::Button::create("head/head_1.png");
    EXPECT_FALSE(ZQUIButton(button).ChangeImgToEffect(ImgPressed, ShaderBloom));
    EXPECT_EQ(kindOf(button->getRendererClicked()), ProgramKind::Default);
    EXPECT_FALSE(ZQUIButton(nullptr).ChangeImgToEffect(ImgNormal, ShaderBloom));
}

// Changing a picture's effect must also recompute the button's displayed opacity from its parent.
// With cascading on, the holder's 100 is what the button should show.
TEST_F(ShaderEffectTest, ChangeImgToEffectRefreshesTheShownColourFromTheParent) {
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    engine::Node* holder = engine::Node::create();
    holder->setCascadeOpacityEnabled(true);
    scene->addChild(holder);
    engine::Button* button = engine::Button::create("head/head_1.png", "sdklogin.png");
    holder->addChild(button);
    holder->setOpacity(100);
    button->updateDisplayedOpacity(255);  // out of date on purpose
    // Confirms that the stale 255 is in place, so the 100 read at the end can only come from
    // ChangeImgToEffect.
    ASSERT_EQ(button->getDisplayedOpacity(), 255);
    EXPECT_TRUE(ZQUIButton(button).ChangeImgToEffect(ImgPressed, ShaderBloom));
    EXPECT_EQ(button->getDisplayedOpacity(), 100);
}

} // namespace
