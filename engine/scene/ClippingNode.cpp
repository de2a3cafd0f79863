/*
 * Keeps a stencil node in step with its owner although it is not a child: enter, exit, cleanup and
 * visit calls are passed on by hand. setStencil makes up the calls a stencil misses when it is
 * swapped while the node runs.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/scene/RenderTexture.h"

namespace engine {

ClippingNode* ClippingNode::create() { return createAutoreleased<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) { return createAutoreleased<ClippingNode>(stencil); }

bool ClippingNode::init() { return Node::init(); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_.get()) return;
    // This reference keeps the old stencil alive through onExit and cleanup, after the member has
    // let go of it.
    RefPtr<Node> old = stencil_;
    stencil_.reset(stencil);
    if (old && old->isRunning()) {
        old->onExit();
        old->cleanup();
    }
    if (stencil && isRunning()) {
        stencil->onEnter();
        stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExit() {
    // The stencil leaves before its owner, the reverse of onEnter.
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::onVisit() {
    if (!stencil_) return;
    // The stencil only masks; a render texture must not record it as a draw.
    RenderTexture::PauseRecording pause;
    RefPtr<Node> stencil = stencil_;  // its visit may replace the stencil
    stencil->visit();
}

} // namespace engine
