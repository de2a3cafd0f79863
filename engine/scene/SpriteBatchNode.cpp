/*
 * Groups sprites that share one texture. The factories obtain the texture, init stores it and
 * fails on null, and addChild admits a child only after checking its type and then its texture
 * against the stored one.
 */
#include "engine/scene/SpriteBatchNode.h"

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::create(const std::string& textureFile, int capacity) {
    Texture2D* t = TextureCache::instance().addImage(textureFile);
    return t ? createWithTexture(t, capacity) : nullptr;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    return createAutoreleased<SpriteBatchNode>(texture, capacity);
}

bool SpriteBatchNode::init(Texture2D* texture, int capacity) {
    if (!texture || !Node::init()) return false;
    texture_.reset(texture);
    capacity_ = capacity;
    return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder) {
    if (!child) return;
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("sprite batch: only sprites can be added");
        return;
    }
    // Textures are compared by pointer. Since init refuses null, a sprite that has no texture yet
    // is turned away too.
    if (sprite->getTexture() != texture_.get()) {
        log("sprite batch: a sprite of another texture cannot join");
        return;
    }
    Node::addChild(child, localZOrder);
}

} // namespace engine
