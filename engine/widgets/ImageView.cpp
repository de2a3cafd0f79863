/*
 * Shows one picture in one sprite and keeps the sprite centred. Loading a picture or choosing a
 * part of it can change the sprite's size, so both take that size when ignoreSize_ is set and then
 * centre the sprite again.
 */
#include "engine/widgets/ImageView.h"

#include "engine/widgets/Button.h"

namespace engine {

ImageView* ImageView::create() { return createAutoreleased<ImageView>(); }

ImageView* ImageView::create(const std::string& name, TextureResType type) {
    ImageView* v = create();
    v->loadTexture(name, type);
    return v;
}

bool ImageView::init() {
    if (!Widget::init()) return false;
    sprite_ = Sprite::create();
    addRenderer(sprite_);
    ignoreSize_ = true;
    return true;
}

void ImageView::loadTexture(const std::string& name, TextureResType type) {
    file_ = name;
    type_ = type;
    loaded_ = loadWidgetPicture(sprite_, name, type);
    if (ignoreSize_) Node::setContentSize(getVirtualRendererSize());
    onSizeChanged();
}

void ImageView::setTextureRect(const Rect& rect) {
    sprite_->setTextureRect(rect);
    if (ignoreSize_) Node::setContentSize(getVirtualRendererSize());
    onSizeChanged();
}

void ImageView::onSizeChanged() {
    const Size& s = getContentSize();
    sprite_->setPosition(s.width / 2, s.height / 2);
}

void ImageView::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<ImageView*>(model);
    if (!m) return;
    // Must come before loadTexture(), which reads this flag to choose between the picture's size
    // and the current one.
    ignoreSize_ = m->ignoreSize_;
    scale9_ = m->scale9_;
    capInsets_ = m->capInsets_;
    loadTexture(m->file_, m->type_);
}

} // namespace engine
