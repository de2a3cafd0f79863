/*
 * A popup menu that stacks its buttons upwards from a bottom margin over a stretchable background.
 * The skin is applied in init, before any button, because it sets the spacing, alignment and
 * separator picture that addBtnChild uses. addBtnChild places each button at once and advances
 * columnHeight_; doLayout later sizes the background and the menu to that height. A touch that
 * reaches the menu's own listener removes the menu when it ends.
 */
#include "game/ui/suspMenu.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/widgets/ImageView.h"

namespace {
struct Skin {
    const char* background;
    const char* separator;
    float spacing;
    // Height kept free above the top button.
    float topExtra;
    float insetTop, insetBottom, insetLeft, insetRight;
    engine::Vec2 anchor;
    // 1 centres the buttons; any other value puts them at the left edge.
    int alignment;
};
// The index is the skin number. applySkin accepts only 0 and 1, so a new row also needs that check
// widened.
const Skin kSkins[] = {
    {"menu_bg.png", "menu_line.png", 0, 29, 29, 5, 0, 0, {0.769f, 1}, 0},
    {"give_menu_bg.png", "give_menu_line.png", 5, 31, 27, 10, 9, 14, {0.5f, 1}, 1},
};
} // namespace

suspMenu* suspMenu::create(int skin) { return engine::createAutoreleased<suspMenu>(skin); }

bool suspMenu::init(int skin) {
    if (!Layout::init()) return false;
    listener_ = engine::TouchListener::create();
    // Own reference, so the pointer is still good in the destructor, which releases it.
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [](engine::Touch*) { return true; };
    // The menu may be destroyed by this call, so nothing may follow it.
    listener_->onTouchEnded = [this](engine::Touch*) { removeFromParentAndCleanup(true); };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener_, this);
    applySkin(skin);
    return true;
}

suspMenu::~suspMenu() {
    // init can fail before it creates the listener.
    if (listener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeListener(listener_);
        listener_->release();
    }
}

void suspMenu::applySkin(int skin) {
    // With any other number the menu gets no background and no separator picture.
    if (skin != 0 && skin != 1) return;
    const Skin& s = kSkins[skin];
    // The insets name the stretchable centre in picture pixels, from the top left.
    background_ = engine::NineSliceSprite::create(s.background);
    if (background_) {
        const engine::Size picture = background_->getOriginalSize();
        // For a 100 x 80 picture, skin 1 gives a centre at (9, 27) that is 77 wide and 43 high.
        background_->setCapInsets(engine::Rect(s.insetLeft, s.insetTop, picture.width - s.insetLeft - s.insetRight,
                                               picture.height - s.insetTop - s.insetBottom));
        background_->setAnchorPoint({0, 0});
        background_->setPosition(0, 0);
        // Only the width is final here; doLayout supplies the height.
        background_->setContentSize({picture.width, 0});
        addChild(background_);
        // Separators are sized from the menu's width before the first layout pass.
        setContentSize({picture.width, 0});
    }
    separatorPicture_ = s.separator;
    topExtra_ = s.topExtra;
    alignment_ = s.alignment;
    setAnchorPoint(s.anchor);
    setSpacing(s.spacing);
}

void suspMenu::setSpacing(float spacing) {
    if (spacing == spacing_) return;
    spacing_ = spacing;
    // Starts the column again without moving buttons already placed, so the spacing has to be set
    // before the first addBtnChild.
    columnHeight_ = kBottomMargin;
    dirty_ = true;
    requestDoLayout();
}

void suspMenu::addBtnChild(engine::Widget* button) {
    if (!button) return;
    const bool hasOne = !buttons_.empty();
    // The gap goes between buttons only, never below the first. With spacing 5 and a first button
    // 60 high, the second sits 65 above the first.
    if (hasOne) columnHeight_ += spacing_;
    const float bgWidth = background_ ? background_->getContentSize().width : 0;
    if (alignment_ == 1) {
        button->setAnchorPoint({0.5f, 0});
        button->setPosition(bgWidth / 2, columnHeight_);
    } else {
        button->setAnchorPoint({0, 0});
        button->setPosition(0, columnHeight_);
    }
    if (hasOne) {
        engine::ImageView* line = engine::ImageView::create(separatorPicture_, separatorType_);
        line->setAnchorPoint({0, 0.5f});
        // columnHeight_ already includes the gap, so half of it back is the middle between the two
        // buttons.
        line->setPosition(0, columnHeight_ - spacing_ / 2);
        const float lineWidth = line->getContentSize().width;
        // Stretches the line to 90% of the menu width: a 60 wide picture in a 200 wide menu is
        // scaled by 3. The test avoids dividing by zero when the picture has no width.
        if (lineWidth > 0) line->setScaleX(0.9f * getContentSize().width / lineWidth);
        addChild(line, 1);
        separators_.emplace_back(line);
    }
    // Added after placing, so it now marks the top of this button and the base for the next.
    columnHeight_ += button->getContentSize().height;
    addChild(button, 1);
    buttons_.emplace_back(button);
    dirty_ = true;
    requestDoLayout();
}

void suspMenu::doLayout() {
    // Several buttons added before a layout pass are covered by a single resize.
    if (!dirty_) return;
    Layout::doLayout();
    const float bgWidth = background_ ? background_->getContentSize().width : 0;
    // Without a background the width is 0.
    const engine::Size size(bgWidth, columnHeight_ + topExtra_);
    if (background_) background_->setContentSize(size);
    setContentSize(size);
    dirty_ = false;
}
