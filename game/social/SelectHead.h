#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/widgets/Widget.h"
#include "game/ui/AlertDelegate.h"

namespace engine {
class HttpResponse;
}

// The head-picture chooser: the built-in pictures by number, and "img_add"
// for an own picture that the host picks and uploads. The host's head code
// comes back through "N_CHANGEHEADBYNET"; the picture is then downloaded into
// the picture cache. A successful choice posts "NSETHEAD" and closes.
class SelectHead : public engine::Layer, public AlertDelegate {
public:
    static constexpr const char* kLayout = "quorvel/SelectHead.ExportJson";
    static constexpr const char* kRequestTag = "userinfo";
    static constexpr int kLoadingTag = 5;
    static constexpr int kLoadingZ = 5;
    static constexpr int kDialogZ = 10;
    static constexpr int kDownloadTimeout = 10;

    // What one child of "scroll_head" becomes, in order.
    struct Slot {
        enum class Kind { Custom, Head, Unbound } kind = Kind::Unbound;
        int number = 0;  // the picture number a head child took (0 for "img_add")
    };
    // Numbers from 1 go up with every child but "img_add", whether or not the
    // picture of the number exists; a head whose picture is missing gets no handler.
    static std::vector<Slot> numberHeads(const std::vector<std::string>& childNames,
                                         const std::function<bool(int)>& pictureExists);
    static std::string pictureFile(int number);

    static SelectHead* create();
    bool init() override;

    void BtnTouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void faceCustom(engine::Ref* sender);
    void downloadHead(engine::Ref* codeText);
    void onHttpRequestCompleted(engine::HttpResponse* response);
    void onDownHttpRequestCompleted(const std::string& code, engine::HttpResponse* response);
    void ClosetouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void ReturnClose();
    void onOK(engine::Ref* dialog) override;

    engine::Node* getLayout() const { return layout_; }
    bool isClosable() const { return closable_; }

protected:
    ~SelectHead() override;
    void onEnter() override;
    void onExit() override;

private:
    void unregister();
    void close();

    bool closable_ = true;
    engine::Node* layout_ = nullptr;  // a child
};
