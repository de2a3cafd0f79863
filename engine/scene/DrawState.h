#pragma once
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/ShaderProgram.h"

namespace engine {

class Node;

enum class BlendFactor {
    Zero, One,
    SrcColor, OneMinusSrcColor, SrcAlpha, OneMinusSrcAlpha,
    DstColor, OneMinusDstColor, DstAlpha, OneMinusDstAlpha,
};

// How a node's colours combine with what is already drawn.
struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    // Textures keep premultiplied alpha, so this is the default for everything.
    static constexpr BlendFunc alphaPremultiplied() { return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}; }
    static constexpr BlendFunc alphaNonPremultiplied() { return {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {BlendFactor::SrcAlpha, BlendFactor::One}; }
    static constexpr BlendFunc replace() { return {BlendFactor::One, BlendFactor::Zero}; }
};

// One draw as a render texture records it.
struct DrawRecord {
    std::string kind;         // "sprite", "color", "primitives", "particles", "nineslice", "progress"
    std::string nodeName;
    std::string texture;      // the texture's file path; "" for none or an in-memory texture
    Rect textureRect;         // in texture pixels
    Size size;                // the node's content size
    Rect bounds;              // in the render texture's space (world space, origin bottom-left)
    BlendFunc blend;
    Color4B color;            // displayed colour and opacity
    bool flippedX = false, flippedY = false;
    ProgramKind program = ProgramKind::Default;
};

// A node that would put pixels on screen. Headless, it keeps its program and
// can describe its draw, which a render texture records while it is active.
class Drawable {
public:
    virtual ~Drawable() = default;

    // Setting a program is state only; null goes back to the default look.
    void setProgram(ShaderProgram* program) { program_.reset(program); }
    ShaderProgram* getProgram() const { return program_.get(); }
    ProgramKind getProgramKind() const { return program_ ? program_->getKind() : ProgramKind::Default; }

    // Fills `out` with this node's draw; false when it draws nothing.
    virtual bool describeDraw(DrawRecord& out) const = 0;

protected:
    // Drawable nodes call this from their onVisit, so that a visit made between
    // a render texture's begin and end is recorded.
    static void noteVisit(Node* self);

private:
    RefPtr<ShaderProgram> program_;
};

// Sets the program on a node that draws; false (and nothing changes) for a
// node that draws nothing itself.
bool setNodeProgram(Node* node, ShaderProgram* program);

} // namespace engine
