/*
 * Turns touches into item callbacks. While it is in the running scene, a menu owns one swallowing
 * touch listener; a touch start picks the front item under it, and tracked_ holds that item until
 * the touch ends or is cancelled. Moves only switch its highlight, and a release on the same item
 * runs activate(). Since tracked_ also blocks a second touch, each path that finishes a touch must
 * clear it.
 */
#include "engine/widgets/Menu.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"

namespace engine {

// --- items ---

MenuItem* MenuItem::create(Callback cb) {
    MenuItem* m = createAutoreleased<MenuItem>();
    m->callback_ = std::move(cb);
    return m;
}

bool MenuItem::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item or replace its callback, so both the item and a copy of
    // the function are held until the call returns.
    RefPtr<MenuItem> hold(this);
    auto cb = callback_;
    cb(this);
}

MenuItemLabel* MenuItemLabel::create(Node* label, Callback cb) {
    auto* m = createAutoreleased<MenuItemLabel>();
    m->callback_ = std::move(cb);
    m->setLabel(label);
    return m;
}

// A null label removes the old one but leaves the content size, and so the touch area, as it was.
void MenuItemLabel::setLabel(Node* label) {
    if (label_) removeChild(label_);
    label_ = label;
    if (!label) return;
    label->setAnchorPoint({0, 0});
    label->setPosition(0, 0);
    addChild(label);
    setContentSize(label->getContentSize());
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback cb) {
    auto* m = createAutoreleased<MenuItemSprite>();
    m->callback_ = std::move(cb);
    m->setImages(normal, selected, disabled);
    return m;
}

void MenuItemSprite::setImages(Node* normal, Node* selected, Node* disabled) {
    normal_ = normal;
    selectedImage_ = selected;
    disabled_ = disabled;
    // All given images stay children at the item's lower-left corner; updateShown() only switches
    // their visibility.
    for (Node* n : {normal, selected, disabled}) {
        if (!n) continue;
        n->setAnchorPoint({0, 0});
        n->setPosition(0, 0);
        addChild(n);
    }
    if (normal) setContentSize(normal->getContentSize());
    updateShown();
}

// Disabled wins over selected, and a missing image falls through: a disabled item without a
// disabled image still shows its selected one while selected, otherwise the normal one.
void MenuItemSprite::updateShown() {
    Node* shown = normal_;
    if (!enabled_ && disabled_) shown = disabled_;
    else if (selected_ && selectedImage_) shown = selectedImage_;
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
    // The base call stores the flag that updateShown() reads, so it has to come first here and in
    // the two overrides below.
    MenuItem::selected();
    updateShown();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateShown();
}

void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateShown();
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback cb) {
    auto* m = createAutoreleased<MenuItemImage>();
    m->callback_ = std::move(cb);
    auto load = [](const std::string& f) -> Node* { return f.empty() ? nullptr : Sprite::create(f); };
    m->setImages(load(normal), load(selected), load(disabled));
    return m;
}

// --- menu ---

Menu* Menu::create() { return createAutoreleased<Menu>(); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* m = create();
    for (MenuItem* i : items) m->addChild(i);
    return m;
}

bool Menu::init() {
    if (!Node::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    // With the anchor ignored, the position places the menu's origin, so a child at (0, 0) appears
    // mid-screen.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(win);
    setPosition(win.width / 2, win.height / 2);
    return true;
}

Menu::~Menu() {
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeListener(listener_);
        listener_->release();
    }
}

void Menu::onEnter() {
    Node::onEnter();
    // A listener that is still registered is kept, so entering twice cannot deliver a touch twice.
    if (listener_) return;
    listener_ = TouchListener::create();
    // The raw pointer is used again in onExit() and the destructor; each balances this retain with
    // a release.
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener_, this);
}

void Menu::onExit() {
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeListener(listener_);
        listener_->release();
        listener_ = nullptr;
    }
    // Leaving in mid-touch drops the tracked item; if it stayed, onTouchBegan() would refuse every
    // later touch.
    if (tracked_) {
        tracked_->unselected();
        tracked_.reset();
    }
    Node::onExit();
}

// Tests direct children in their own space, so an item's scale and rotation count. Hidden and
// disabled items are passed over, which lets an item behind them be hit.
MenuItem* Menu::itemAt(const Vec2& worldPoint) const {
    const auto& kids = getChildren();
    // Front first: the last drawn wins.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 p = item->convertToNodeSpace(worldPoint);
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(p)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* t) {
    if (!enabled_ || !isVisible() || tracked_) return false;
    // A hidden ancestor hides the menu without changing its own visible flag, so the whole parent
    // chain is checked.
    for (Node* n = getParent(); n; n = n->getParent())
        if (!n->isVisible()) return false;
    MenuItem* item = itemAt(t->getLocation());
    if (!item) return false;
    tracked_.reset(item);
    item->selected();
    return true;
}

// Sliding off the item drops the highlight and sliding back restores it; the touch never moves
// over to another item.
void Menu::onTouchMoved(Touch* t) {
    if (!tracked_) return;
    MenuItem* now = itemAt(t->getLocation());
    if (now == tracked_.get()) {
        if (!now->isSelected()) now->selected();
        return;
    }
    if (tracked_->isSelected()) tracked_->unselected();
}

void Menu::onTouchEnded(Touch* t) {
    RefPtr<MenuItem> item = tracked_;
    // Cleared before activate(), so the callback finds the menu ready for a new touch; the local
    // reference keeps the item alive. An item disabled during the touch fails the hit test and is
    // not activated.
    tracked_.reset();
    if (!item) return;
    item->unselected();
    if (itemAt(t->getLocation()) == item.get()) item->activate();
}

void Menu::onTouchCancelled(Touch*) {
    if (tracked_) tracked_->unselected();
    tracked_.reset();
}

void Menu::alignItemsVertically(float padding) {
    // Starting at minus one padding leaves gaps only between items. Two items 40 high with padding
    // 5 give 85, so their centres land at 22.5 and -22.5. Placing centres relies on the middle
    // anchor that MenuItem::init() sets.
    float total = -padding;
    for (Node* c : getChildren()) total += c->getContentSize().height * c->getScaleY() + padding;
    float y = total / 2;
    for (Node* c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    // Widths 100 and 60 with padding 10 total 170: the row runs from -85 to 85, with centres at
    // -35 and 55.
    float total = -padding;
    for (Node* c : getChildren()) total += c->getContentSize().width * c->getScaleX() + padding;
    float x = -total / 2;
    for (Node* c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

} // namespace engine
