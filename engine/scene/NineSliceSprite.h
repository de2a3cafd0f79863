#pragma once
#include <string>

#include "engine/scene/DrawState.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"

namespace engine {

// A picture cut in nine by its cap insets: the corners keep their size, the
// edges stretch along one axis and the centre along both, so the picture can
// take any preferred size. The insets name the stretchable centre rectangle in
// the picture's own pixels (origin top-left); an empty rectangle means the
// middle third of each side. Anchor in the middle.
class NineSliceSprite : public Node, public Drawable {
public:
    static NineSliceSprite* create();
    // Null (with the texture cache's one log line) when the picture is missing.
    static NineSliceSprite* create(const std::string& file, const Rect& capInsets = Rect());
    static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    // Null and one log line when the frame is not cached.
    static NineSliceSprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());

    bool init() override;
    bool init(Texture2D* texture, const Rect& rect, const Rect& capInsets);

    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getCapInsets() const { return capInsets_; }
    // The centre rectangle actually used (the default one when the insets are empty).
    Rect getEffectiveCenter() const;

    // Same as setContentSize.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    // The picture's own size.
    const Size& getOriginalSize() const { return rect_.size; }

    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getTextureRect() const { return rect_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    bool describeDraw(DrawRecord& out) const override;

protected:
    void onVisit() override { noteVisit(this); }

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    Rect capInsets_;
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
};

} // namespace engine
