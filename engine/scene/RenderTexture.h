#pragma once
#include "engine/core/Geometry.h"
#include "engine/scene/DrawState.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"

namespace engine {

// An off-screen target. Between begin() and end(), every visit of a node
// (node->visit()) draws that node and its visible subtree into the target, in
// drawing order (children below zero, the node, the rest); headless, each draw
// is recorded on the result texture with its blend function, size and bounds.
//
// Orientation: the target's space is world space with its origin at the
// bottom-left, y up, and the texture's rows run bottom-up; a sprite showing
// the result upright sets flip Y. The texture outlives the render texture for
// whoever retains it.
class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);
    bool init(int width, int height);

    void begin();
    // Empties the target (its records too) and begins.
    void beginWithClear(const Color4F& color);
    void end();
    void clear(const Color4F& color);
    bool isDrawing() const { return drawing_; }

    Texture2D* getTexture() const { return texture_.get(); }
    const Color4F& getClearColor() const { return clearColor_; }

    // Visits made while one lives (e.g. a clipping node's stencil) draw nothing.
    class PauseRecording {
    public:
        PauseRecording();
        ~PauseRecording();
        PauseRecording(const PauseRecording&) = delete;
        PauseRecording& operator=(const PauseRecording&) = delete;
    };

protected:
    ~RenderTexture() override;

private:
    friend class Drawable;
    void onDrawableVisit(Node* node);
    void drawTree(Node* node);

    RefPtr<Texture2D> texture_;
    Color4F clearColor_{0, 0, 0, 0};
    bool drawing_ = false;
    // The drawable descendants the current Node::visit is still going to reach,
    // in its order; their own visit hooks must not draw them twice.
    std::vector<Node*> pending_;
    size_t pendingAt_ = 0;
};

} // namespace engine
