#pragma once
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"

namespace engine {

// Holds sprites of one texture, drawn in one batch. Sprites of another
// texture, and nodes that are not sprites, are refused with a log line.
class SpriteBatchNode : public Node {
public:
    // Null when the picture cannot be read (with the texture cache's log line).
    static SpriteBatchNode* create(const std::string& textureFile, int capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int capacity = 29);
    bool init(Texture2D* texture, int capacity);

    using Node::addChild;
    void addChild(Node* child, int localZOrder) override;

    Texture2D* getTexture() const { return texture_.get(); }
    int getCapacity() const { return capacity_; }

private:
    RefPtr<Texture2D> texture_;
    int capacity_ = 0;
};

} // namespace engine
