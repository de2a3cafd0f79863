#pragma once

namespace engine {
class Ref;
}

// Dialog callbacks that screens and popups bind to the buttons of a csDialog.
class AlertDelegate {
public:
    virtual ~AlertDelegate() = default;
    virtual void onOK(engine::Ref* sender);
    virtual void onCancel(engine::Ref* sender);
    // Removes the sender (the dialog) from its parent.
    virtual void onTouchout(engine::Ref* sender);
};
