#pragma once
#include <string>

#include "engine/scene/DrawState.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"

namespace engine {

// A node showing a rectangle of a texture. Its content size is the rectangle's
// size (a trimmed frame: the untrimmed size). Anchor in the middle.
class Sprite : public Node, public Drawable {
public:
    // No texture (shows nothing until one is set).
    static Sprite* create();
    // From a picture file through the texture cache: null (with the cache's one
    // log line) when the file is missing or not a picture.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null and one log line when the frame is not in the sprite-frame cache.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithTexture(Texture2D* texture);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // The whole texture becomes the rectangle; null clears it.
    virtual void setTexture(Texture2D* texture);
    // Through the texture cache; false (and no change) when it cannot be read.
    bool setTexture(const std::string& file);
    Texture2D* getTexture() const { return texture_.get(); }

    // Also sets the content size to the rectangle's size.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    // False (and no change, one log line) when the frame is not cached.
    bool setSpriteFrame(const std::string& frameName);
    // The frame last set, or null when the texture was set directly.
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    bool describeDraw(DrawRecord& out) const override;

protected:
    void onVisit() override;

    RefPtr<Texture2D> texture_;
    RefPtr<SpriteFrame> frame_;
    Rect rect_;
    bool rectRotated_ = false;
    bool flippedX_ = false, flippedY_ = false;
    BlendFunc blend_;
};

} // namespace engine
