#pragma once
#include "engine/widgets/Widget.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class TextField;
} // namespace engine

// The gift-code dialog: one code field, OK and close. OK redeems the code on
// "getGift.asp" behind a busy overlay and shows the server's "msg", whatever
// its code; an empty field is answered locally.
class InfoGift : public ZQShowLayer, public AlertDelegate {
public:
    static constexpr const char* kLayout = "quorvel/InfoGift.ExportJson";
    static constexpr const char* kPage = "getGift.asp";
    static constexpr const char* kTag = "InfoGift";
    static constexpr int kLoadingTag = 5, kLoadingZ = 8, kDialogZ = 10;

    static InfoGift* create();
    bool init() override;

    void BtnTouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void onHttpRequestCompleted(engine::HttpResponse* response);
    // Removes the dialog.
    void onOK(engine::Ref* dialog) override;

    engine::TextField* getField() const { return field_; }

protected:
    ~InfoGift() override;
    void onExit() override;

private:
    void showDialog(const std::string& text);

    engine::TextField* field_ = nullptr;  // inside the layout
};
