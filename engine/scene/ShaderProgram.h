#pragma once
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"

namespace engine {

// The looks a node can be drawn with. Programs are built in: a program is made
// for one of these kinds, never compiled from shader text (a downloaded asset
// could otherwise run arbitrary GPU code).
enum class ProgramKind { Default, Grey, Bloom };

// A drawing program: headless, it is the kind and the name it was made under.
class ShaderProgram : public Ref {
public:
    static ShaderProgram* create(ProgramKind kind);
    bool init(ProgramKind kind);
    ProgramKind getKind() const { return kind_; }

private:
    ProgramKind kind_ = ProgramKind::Default;
};

// Programs by name. The built-ins are there from the start (and after every
// engine reset) under "default", "grey" and "bloom".
class ShaderProgramCache {
public:
    static ShaderProgramCache& instance();

    // Adds or replaces the program under `name`; the cache retains it.
    void addProgram(ShaderProgram* program, const std::string& name);
    ShaderProgram* getProgram(const std::string& name) const;
    void removeProgram(const std::string& name);
    // Drops everything, then registers the built-ins again.
    void reset();

private:
    std::unordered_map<std::string, RefPtr<ShaderProgram>> programs_;
};

} // namespace engine
