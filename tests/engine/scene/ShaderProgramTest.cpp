/*
 * Checks the shared program cache and how a program is attached to a node. Programs are stored and
 * looked up by name, while their kind tells the tests which one they got, so a name can be
 * replaced or added without any shader text. The cache is one process-wide object, and reset puts
 * its content back to the built-in names.
 */
#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "engine/scene/ShaderProgram.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

using ShaderProgramTest = SceneTest;

TEST_F(ShaderProgramTest, BuiltInsByNameAndAddedProgramsNeedNoShaderFile) {
    ShaderProgramCache& cache = ShaderProgramCache::instance();
    const std::pair<const char*, ProgramKind> builtIns[] = {
        {"default", ProgramKind::Default}, {"grey", ProgramKind::Grey}, {"bloom", ProgramKind::Bloom}};
    for (auto& [name, kind] : builtIns) {
        ASSERT_NE(cache.getProgram(name), nullptr) << name;
        EXPECT_EQ(cache.getProgram(name)->getKind(), kind);
    }
    EXPECT_EQ(cache.getProgram("SHADER_GREY"), nullptr);

    // The game registers its names by kind; with no shader text anywhere on the
    // search paths, none is needed.
    FileUtils::instance().setSearchPaths({writablePath()});
    // Guards the premise of the test: if the file could be found here, the rest would prove
    // nothing about working without it.
    ASSERT_FALSE(FileUtils::instance().fileExists("Shaders/example_greyScale.fsh"));
    LogCapture log;
    cache.addProgram(ShaderProgram::create(ProgramKind::Grey), "SHADER_GREY");
    cache.addProgram(ShaderProgram::create(ProgramKind::Bloom), "SHADER_BLOOM");
    // Letting a frame pass gives the pool a chance to release what it held, so the lookups below
    // show that the cache keeps its programs alive itself.
    runFrames(1);
    ASSERT_NE(cache.getProgram("SHADER_GREY"), nullptr);
    EXPECT_EQ(cache.getProgram("SHADER_GREY")->getKind(), ProgramKind::Grey);
    EXPECT_EQ(cache.getProgram("SHADER_BLOOM")->getKind(), ProgramKind::Bloom);
    EXPECT_TRUE(log.text().empty());
}

TEST_F(ShaderProgramTest, ProgramOnANodeIsState) {
    ShaderProgram* grey = ShaderProgramCache::instance().getProgram("grey");
    Sprite* s = Sprite::create("pic_48x32.png");
    EXPECT_EQ(s->getProgramKind(), ProgramKind::Default);
    EXPECT_TRUE(setNodeProgram(s, grey));
    EXPECT_EQ(s->getProgram(), grey);
    EXPECT_EQ(s->getProgramKind(), ProgramKind::Grey);
    // A colour layer draws something itself, so it accepts a program just as a sprite does.
    EXPECT_TRUE(setNodeProgram(LayerColor::create(Color4B(0, 0, 0, 255)), grey));
    // A node that draws nothing itself has no program to set.
    EXPECT_FALSE(setNodeProgram(Node::create(), grey));
    EXPECT_FALSE(setNodeProgram(nullptr, grey));
    // Null is a valid argument here: it clears the program, and the kind falls back to Default.
    s->setProgram(nullptr);
    EXPECT_EQ(s->getProgramKind(), ProgramKind::Default);
}

TEST_F(ShaderProgramTest, ResetRestoresOnlyTheBuiltIns) {
    ShaderProgramCache& cache = ShaderProgramCache::instance();
    cache.addProgram(ShaderProgram::create(ProgramKind::Bloom), "grey");  // replaced by name
    EXPECT_EQ(cache.getProgram("grey")->getKind(), ProgramKind::Bloom);
    // Unlike "grey", this name is not a built-in, so reset has to drop it instead of restoring it.
    cache.addProgram(ShaderProgram::create(ProgramKind::Grey), "mine");
    cache.reset();
    EXPECT_EQ(cache.getProgram("mine"), nullptr);
    EXPECT_EQ(cache.getProgram("grey")->getKind(), ProgramKind::Grey);
}

} // namespace
