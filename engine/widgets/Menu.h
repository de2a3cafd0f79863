#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Touch;
class TouchListener;

// A tappable item of a Menu; its callback runs when a touch that began on it
// also ends on it.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    static MenuItem* create(Callback cb = nullptr);
    bool init() override;

    void setCallback(Callback cb) { callback_ = std::move(cb); }
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // The item's rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }

protected:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// An item showing a label (any node); its size is the label's.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, Callback cb = nullptr);
    Node* getLabel() const { return label_; }
    void setLabel(Node* label);

private:
    Node* label_ = nullptr;  // a child
};

// An item with normal, selected and disabled images (nodes); it shows the one
// that fits its state and is as large as the normal one.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, Callback cb = nullptr);
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selected_ ? selectedImage_ : nullptr; }
    Node* getSelectedImageNode() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

protected:
    void setImages(Node* normal, Node* selected, Node* disabled);
    void updateShown();
    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

// The same from picture files (missing ones stay missing).
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled = "", Callback cb = nullptr);
};

// Holds menu items and takes the touches on them (swallowing). Like a window
// it is screen-sized with its origin placed at the screen centre.
class Menu : public Node {
public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    void onEnter() override;
    void onExit() override;

protected:
    ~Menu() override;
    MenuItem* itemAt(const Vec2& worldPoint) const;
    // Virtual so that a menu with other touch rules can take them over.
    virtual bool onTouchBegan(Touch* t);
    virtual void onTouchMoved(Touch* t);
    virtual void onTouchEnded(Touch* t);
    virtual void onTouchCancelled(Touch* t);

    bool enabled_ = true;
    RefPtr<MenuItem> tracked_;
    TouchListener* listener_ = nullptr;  // retained
};

} // namespace engine
