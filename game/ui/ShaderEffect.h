#pragma once

namespace engine {
class Node;
}

// The looks a node can be given: 0 the plain textured look, 1 grey, 2 bloom.
// Any other value changes nothing.
enum ShaderType { ShaderDefault = 0, ShaderGrey = 1, ShaderBloom = 2 };

// Registers the grey and bloom looks once, under "SHADER_GREY" and
// "SHADER_BLOOM", as the engine's built-in program kinds: no shader file is
// ever read or compiled (those files sit in the hot-updated search path). The
// singleton is made on first use and kept for the run.
class ShaderEffect {
public:
    static constexpr const char* kGreyName = "SHADER_GREY";
    static constexpr const char* kBloomName = "SHADER_BLOOM";

    static ShaderEffect* getInstance();

    // Gives `node` the program of `type`; false (no change) for an unknown type
    // or a node that draws nothing itself.
    bool setShader(engine::Node* node, int type);

    ShaderEffect(const ShaderEffect&) = delete;
    ShaderEffect& operator=(const ShaderEffect&) = delete;

private:
    ShaderEffect() = default;
    // The program cache is emptied by an engine reset, so this runs on every use.
    void registerPrograms();
};
