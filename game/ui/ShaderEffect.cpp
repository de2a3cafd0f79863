/*
 * Maps a look number to a program name, fetches that program from the shared cache and hands it to
 * the node, after adding the grey and bloom programs if they are absent.
 */
#include "game/ui/ShaderEffect.h"

#include "engine/scene/DrawState.h"
#include "engine/scene/ShaderProgram.h"

namespace {
constexpr const char* kDefaultName = "default";
}

ShaderEffect* ShaderEffect::getInstance() {
    static ShaderEffect* instance = new ShaderEffect();
    instance->registerPrograms();
    return instance;
}

void ShaderEffect::registerPrograms() {
    auto& cache = engine::ShaderProgramCache::instance();
    if (!cache.getProgram(kGreyName))
        cache.addProgram(engine::ShaderProgram::create(engine::ProgramKind::Grey), kGreyName);
    if (!cache.getProgram(kBloomName))
        cache.addProgram(engine::ShaderProgram::create(engine::ProgramKind::Bloom), kBloomName);
}

bool ShaderEffect::setShader(engine::Node* node, int type) {
    if (!node) return false;
    const char* name = nullptr;
    switch (type) {
    case ShaderDefault: name = kDefaultName; break;
    case ShaderGrey: name = kGreyName; break;
    case ShaderBloom: name = kBloomName; break;
    default: return false;
    }
    registerPrograms();
    // The default program is not added by registerPrograms, so it must already be in the cache; a
    // missing one leaves the node as it was and gives false.
    engine::ShaderProgram* program = engine::ShaderProgramCache::instance().getProgram(name);
    if (!program) return false;
    return engine::setNodeProgram(node, program);
}
