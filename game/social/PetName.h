#pragma once
#include "engine/widgets/Widget.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class TextField;
} // namespace engine

// The change-nickname dialog: one field of at most 10 characters, OK and
// close. Opened from the player panel it hides the panel meanwhile and, with
// the re-show flag, shows it again when it leaves the stage.
class PetName : public ZQShowLayer, public AlertDelegate {
public:
    static constexpr const char* kLayout = "quorvel/PetName.ExportJson";
    static constexpr const char* kTag = "PetName ";  // the request's tag, space included
    static constexpr int kMaxLength = 10;
    static constexpr int kLoadingTag = 21;
    static constexpr int kDialogZ = 10;

    static PetName* create(bool reShowParent);
    virtual bool init(bool reShowParent);

    void BtnTouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void ClosetouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void ReturnClose();
    void onInfoHttpRequestCompleted(engine::HttpResponse* response);
    // Empties the field and removes the dialog.
    void onOK(engine::Ref* dialog) override;

    engine::TextField* getField() const { return field_; }
    engine::Node* getLayout() const { return layout_; }

protected:
    ~PetName() override;
    void onEnter() override;
    void onExit() override;

private:
    using ZQShowLayer::init;
    void showDialog(int type, const std::string& text);
    void unregister();

    bool reShow_ = false;
    engine::Node* layout_ = nullptr;       // a child
    engine::TextField* field_ = nullptr;   // inside the layout
};
