/*
 * Keeps named drawing programs in one shared cache. The cache constructor registers nothing; the
 * built-ins arrive through reset, which the engine's reset hook calls. Programs added by callers,
 * including replacements for built-in names, last until the next reset.
 */
#include "engine/scene/ShaderProgram.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {
ResetHook resetHook(
    23, [](const EnginePaths&) { ShaderProgramCache::instance().reset(); },
    [] { ShaderProgramCache::instance().reset(); });
} // namespace

ShaderProgram* ShaderProgram::create(ProgramKind kind) { return createAutoreleased<ShaderProgram>(kind); }

bool ShaderProgram::init(ProgramKind kind) {
    kind_ = kind;
    return true;
}

ShaderProgramCache& ShaderProgramCache::instance() {
    static ShaderProgramCache cache;
    return cache;
}

void ShaderProgramCache::addProgram(ShaderProgram* program, const std::string& name) {
    if (!program) return;
    programs_[name] = RefPtr<ShaderProgram>(program);
}

// The pointer is borrowed: a caller that keeps it across a removal, replacement or reset must
// retain it.
ShaderProgram* ShaderProgramCache::getProgram(const std::string& name) const {
    auto it = programs_.find(name);
    return it == programs_.end() ? nullptr : it->second.get();
}

void ShaderProgramCache::removeProgram(const std::string& name) { programs_.erase(name); }

void ShaderProgramCache::reset() {
    programs_.clear();
    const std::pair<const char*, ProgramKind> builtIns[] = {
        {"default", ProgramKind::Default}, {"grey", ProgramKind::Grey}, {"bloom", ProgramKind::Bloom}};
    for (auto& [name, kind] : builtIns) {
        auto* p = new ShaderProgram();
        p->init(kind);
        programs_[name] = RefPtr<ShaderProgram>(p);
        // Gives up the reference held since `new`, leaving the cache's RefPtr as the owner;
        // without this each reset would leak three programs.
        p->release();
    }
}

} // namespace engine
