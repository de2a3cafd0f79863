#pragma once
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/widgets/Widget.h"

namespace engine {

// A picture from a file or a sprite frame. As large as the picture unless told
// to keep its own size (ignoreContentAdaptWithSize(false)).
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& name, TextureResType type = TextureResType::Local);
    bool init() override;

    void loadTexture(const std::string& name, TextureResType type = TextureResType::Local);
    const std::string& getTextureFile() const { return file_; }
    TextureResType getTextureType() const { return type_; }
    bool isTextureLoaded() const { return loaded_; }
    void setTextureRect(const Rect& rect);

    void setScale9Enabled(bool on) { scale9_ = on; }
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& r) { capInsets_ = r; }
    const Rect& getCapInsets() const { return capInsets_; }

    Sprite* getSprite() const { return sprite_; }
    // The frame shown (null for a plain file or nothing).
    SpriteFrame* getSpriteFrame() const { return sprite_->getSpriteFrame(); }
    Node* getVirtualRenderer() override { return sprite_; }
    Size getVirtualRendererSize() const override { return sprite_->getContentSize(); }

protected:
    Widget* createCloneInstance() override { return ImageView::create(); }
    void copySpecialProperties(Widget* model) override;
    void onSizeChanged() override;

    Sprite* sprite_ = nullptr;
    std::string file_;
    TextureResType type_ = TextureResType::Local;
    bool loaded_ = false;
    bool scale9_ = false;
    Rect capInsets_;
};

} // namespace engine
