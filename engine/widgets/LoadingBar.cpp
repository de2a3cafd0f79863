/*
 * Shows progress by cutting the sprite's texture rectangle to a share of its full width rather
 * than scaling it. Loading a picture stores the full rectangle, applyPercent() derives the visible
 * part from it, and onSizeChanged() pins the sprite to the edge the bar grows from.
 */
#include "engine/widgets/LoadingBar.h"

#include <algorithm>

#include "engine/widgets/Button.h"

namespace engine {

LoadingBar* LoadingBar::create() { return createAutoreleased<LoadingBar>(); }

LoadingBar* LoadingBar::create(const std::string& name, float percent, TextureResType type) {
    LoadingBar* b = create();
    b->loadTexture(name, type);
    b->setPercent(percent);
    return b;
}

bool LoadingBar::init() {
    if (!Widget::init()) return false;
    bar_ = Sprite::create();
    addRenderer(bar_);
    ignoreSize_ = true;
    return true;
}

void LoadingBar::loadTexture(const std::string& name, TextureResType type) {
    file_ = name;
    type_ = type;
    loadWidgetPicture(bar_, name, type);
    // Taken before applyPercent() narrows the sprite, so each cut starts from the full width and
    // cuts never add up.
    fullRect_ = bar_->getTextureRect();
    if (ignoreSize_) Node::setContentSize(getVirtualRendererSize());
    applyPercent();
    onSizeChanged();
}

void LoadingBar::setPercent(float percent) {
    percent_ = std::clamp(percent, 0.0f, 100.0f);
    applyPercent();
}

void LoadingBar::setDirection(Direction d) {
    direction_ = d;
    applyPercent();
    onSizeChanged();
}

void LoadingBar::applyPercent() {
    // Without a texture the percentage just stays in percent_ until loadTexture() applies it.
    if (!bar_->getTexture()) return;
    Rect r = fullRect_;
    float shown = fullRect_.size.width * percent_ / 100.0f;
    // Right keeps the picture's right end: width 200 at 25 percent shows 50, starting 150 further
    // in.
    if (direction_ == Direction::Right) r.origin.x += fullRect_.size.width - shown;
    r.size.width = shown;
    bar_->setTextureRect(r);
}

void LoadingBar::onSizeChanged() {
    const Size& s = getContentSize();
    if (direction_ == Direction::Left) {
        bar_->setAnchorPoint({0, 0.5f});
        bar_->setPosition(0, s.height / 2);
    } else {
        bar_->setAnchorPoint({1, 0.5f});
        bar_->setPosition(s.width, s.height / 2);
    }
}

void LoadingBar::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<LoadingBar*>(model);
    if (!m) return;
    // Size mode and direction come first because loadTexture() uses both.
    ignoreSize_ = m->ignoreSize_;
    direction_ = m->direction_;
    scale9_ = m->scale9_;
    loadTexture(m->file_, m->type_);
    setPercent(m->percent_);
}

} // namespace engine
