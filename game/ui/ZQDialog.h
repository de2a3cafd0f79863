#pragma once
#include <functional>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"

namespace engine {
class Menu;
class MenuItem;
class Touch;
class TouchListener;
}
class AlertDelegate;

// The looks of the older alert dialog, by number.
enum ZQDialogType : int {
    ZQDialogOne = 0,        // one OK button
    ZQDialogTwo = 1,        // OK and Cancel
    ZQDialogBox = 2,        // a box without buttons
    ZQDialogBare = 3,       // no background
    ZQDialogBoxPlain = 4,   // a box without buttons
    ZQDialogGirlLeft = 5,   // the shop girl with a speech bubble
    ZQDialogGirlRight = 6,
    ZQDialogToast = 7,      // slides in place, leaves by itself after runDelayfunc
};

// The callback slots of a ZQDialog.
enum BtnType : int { BtnOK = 0, BtnCancel = 1, BtnTouchOut = 3 };

// An older alert dialog. It takes every touch at a fixed priority (-128), ahead
// of anything drawn, and works its own buttons from that touch. A button or a tap
// calls the slot's callback when one is set, else the delegate; the delegate is
// not owned and must outlive the dialog (it is usually the dialog's parent).
class ZQDialog : public engine::Layer {
public:
    using Callback = std::function<void(engine::Ref* dialog)>;

    static constexpr int kTouchPriority = -128;
    static constexpr float kTapSlop = 10;        // a touch moving this far on an axis is no tap
    static constexpr float kEnterTime = 0.2f;
    static constexpr float kEnterScale = 0.1f;
    static constexpr float kLeaveTime = 0.3f;    // the toast's slide out
    static constexpr unsigned char kDimOpacity = 128;
    static constexpr float kDimExtra = 200;      // the dim layer is this much taller than the window
    static const engine::Rect kDefaultTouchRect; // (22, 461, 678, 332), the box

    static ZQDialog* create(AlertDelegate* delegate, ZQDialogType kind, bool dim, bool tapToClose);
    bool init(AlertDelegate* delegate, ZQDialogType kind, bool dim, bool tapToClose);
    ~ZQDialog() override;

    // Which taps close: with `outside` on (the default) those outside `rect`, else those inside.
    void setTouchbackRect(const engine::Rect& rect, bool outside = true);
    void setMenuItemCallBack(BtnType slot, Callback callback);
    // A system-font label, replacing any earlier text; where it sits and how wide depends on the kind.
    void setText(const std::string& text, float size,
                 engine::TextHAlignment alignment = engine::TextHAlignment::Center,
                 const engine::Color3B& colour = engine::Color3B(255, 255, 255));
    // The toast slides out `seconds` from now and then runs its OK handling.
    void runDelayfunc(float seconds);

    ZQDialogType getKind() const { return kind_; }
    engine::Node* getBackground() const { return background_; }  // null for kind 3
    engine::Label* getLabel() const { return label_; }
    engine::MenuItem* getButton(BtnType slot) const;  // null when the kind has none
    engine::Node* getDim() const { return dim_; }

    void onEnter() override;
    void onExit() override;

private:
    using engine::Layer::init;
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onTouchCancelled(engine::Touch* touch);
    void buildBox();
    void buildGirl();
    void buildButtons();
    void run(BtnType slot);
    void removeListener();

    AlertDelegate* delegate_ = nullptr;
    ZQDialogType kind_ = ZQDialogOne;
    bool dim_on_ = false;
    bool tapToClose_ = false;
    engine::Rect touchRect_ = kDefaultTouchRect;
    bool outside_ = true;
    Callback callbacks_[4];
    engine::Node* background_ = nullptr;  // children of the dialog
    engine::Label* label_ = nullptr;
    engine::Menu* menu_ = nullptr;
    engine::MenuItem* ok_ = nullptr;
    engine::MenuItem* cancel_ = nullptr;
    engine::Node* dim_ = nullptr;
    engine::TouchListener* listener_ = nullptr;  // retained
    bool menuTouch_ = false;  // the touch in progress belongs to a button
    bool toastDone_ = false;
};
