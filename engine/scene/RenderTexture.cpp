/*
 * Records draws into off-screen targets by listening to node visits. begin pushes a target on a
 * shared stack, each drawable's visit hook reports to the innermost target, and that target walks
 * the node's visible subtree, appending records to its texture until end takes it off the stack.
 */
#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::vector<RenderTexture*> gDrawing;  // begun and not ended, innermost last
int gPaused = 0;

void collectDrawables(Node* node, std::vector<Node*>& out) {
    for (Node* c : node->getChildren()) {
        if (dynamic_cast<Drawable*>(c)) out.push_back(c);
        collectDrawables(c, out);
    }
}
} // namespace

void Drawable::noteVisit(Node* self) {
    // gPaused is a count, not a flag, so nested pauses end only when the outermost one is
    // destroyed.
    if (gDrawing.empty() || gPaused > 0) return;
    gDrawing.back()->onDrawableVisit(self);
}

bool setNodeProgram(Node* node, ShaderProgram* program) {
    auto* d = dynamic_cast<Drawable*>(node);
    if (!d) return false;
    d->setProgram(program);
    return true;
}

RenderTexture::PauseRecording::PauseRecording() { ++gPaused; }
RenderTexture::PauseRecording::~PauseRecording() { --gPaused; }

RenderTexture* RenderTexture::create(int width, int height) {
    return createAutoreleased<RenderTexture>(width, height);
}

bool RenderTexture::init(int width, int height) {
    if (!Node::init()) return false;
    Texture2D* t = Texture2D::createRenderTarget(width, height);
    if (!t) return false;
    texture_.reset(t);
    setContentSize(t->getContentSize());
    return true;
}

RenderTexture::~RenderTexture() { std::erase(gDrawing, this); }

void RenderTexture::begin() {
    if (drawing_) {
        log("render texture: begin while already drawing");
        return;
    }
    drawing_ = true;
    pending_.clear();
    pendingAt_ = 0;
    gDrawing.push_back(this);
}

void RenderTexture::beginWithClear(const Color4F& color) {
    clear(color);
    begin();
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    pending_.clear();
    // Erases by value rather than popping, so targets may end in a different order from the one
    // they began in.
    std::erase(gDrawing, this);
}

void RenderTexture::clear(const Color4F& color) {
    clearColor_ = color;
    texture_->records_.clear();
}

void RenderTexture::onDrawableVisit(Node* node) {
    // If drawable A has a drawable child B, visiting A draws both and leaves B pending; B's own
    // hook then matches here and only advances the index. A node that doesn't match starts a new
    // tree and discards whatever was pending.
    if (pendingAt_ < pending_.size() && pending_[pendingAt_] == node) {
        ++pendingAt_;  // drawn already as part of an ancestor's visit
        return;
    }
    pending_.clear();
    pendingAt_ = 0;
    collectDrawables(node, pending_);
    drawTree(node);
}

void RenderTexture::drawTree(Node* node) {
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Relies on children being sorted by z-order: the loop stops at the first child at zero or
    // above, and the last loop resumes from the same index once the node itself is recorded.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) drawTree(children[i]);
    if (auto* d = dynamic_cast<Drawable*>(node)) {
        DrawRecord r;
        if (d->describeDraw(r)) {
            r.nodeName = node->getName();
            r.size = node->getContentSize();
            r.bounds = node->getNodeToWorldTransform().applyRect(Rect(Vec2{}, r.size));
            const Color3B& c = node->getDisplayedColor();
            r.color = Color4B(c.r, c.g, c.b, node->getDisplayedOpacity());
            r.program = d->getProgramKind();
            texture_->records_.push_back(std::move(r));
        }
    }
    for (; i < children.size(); ++i) drawTree(children[i]);
}

} // namespace engine
