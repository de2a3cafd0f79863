/*
 * Provides window-sized nodes, plain or filled with one colour. A colour layer keeps no colour of
 * its own: it splits it into the node's colour and opacity, so both follow the node's cascade
 * rules, and its draw record adds only the kind and the blend mode.
 */
#include "engine/scene/Layer.h"

#include "engine/core/Director.h"

namespace engine {

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(true);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

LayerColor* LayerColor::create() { return createAutoreleased<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    // Drops the reference taken by new, as a failed layer never reaches autorelease.
    layer->release();
    return nullptr;
}

// Without a given colour the layer is black with alpha 0, so it starts fully transparent.
bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // Must follow Layer::init, which sets the window size.
    setContentSize({width, height});
    return true;
}

bool LayerColor::describeDraw(DrawRecord& out) const {
    out.kind = "color";
    out.blend = blend_;
    return true;
}

void LayerColor::onVisit() { noteVisit(this); }

} // namespace engine
