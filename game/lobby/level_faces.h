#pragma once
#include <string>

#include "engine/core/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class HttpResponse;
class ListView;
class Widget;
}

// The paging rules of the online-players strip, free of nodes: one request at
// a time, ten players a page, a bounded retry after a transport failure.
class FacesPager {
public:
    static constexpr int kPageSize = 10;
    static constexpr int kRetries = 2;          // sends after the first failed one
    static constexpr float kRetryPause = 2.0f;  // seconds between attempts

    // "checkType" of a strip's level type: multi-seat rooms "0", the
    // single-player levels "1", the lobby "-1".
    static std::string checkTypeFor(int levelType);
    static std::string body(const std::string& userCode, int levelType, int pages);

    // True when a request may go now; it is then pending.
    bool begin();
    // A page arrived (its players may be none).
    void pageLoaded();
    // A transport failure: true when it should be sent again after the pause
    // (still pending); false when the attempts are spent (ready again).
    bool failed();
    // A reply that adds nothing: ready again.
    void settle();

    bool isReady() const { return ready_; }
    int pages() const { return pages_; }

private:
    bool ready_ = true;
    int pages_ = 0;
    int retries_ = 0;
};

// A horizontal strip of the players online in one kind of room; a tap opens
// that player's panel. Loads ten at a time, the next ten at the right-end bounce.
class level_faces : public engine::Layer {
public:
    static level_faces* create(int levelType);
    ~level_faces() override;
    bool init(int levelType);

    void link();
    void onHttpRequestCompleted(engine::HttpResponse* response);
    void listMoveCallback(engine::Ref* sender, int event);
    void onPlayerClick(engine::Widget* cell);

    engine::Widget* createHead(const std::string& name, const std::string& headCode, const engine::Size& size,
                               const std::string& vipLevel);
    engine::Node* createHeadimg(const engine::Size& size, const std::string& headCode, const std::string& vipLevel);

    engine::ListView* getList() const { return list_; }
    const FacesPager& getPager() const { return pager_; }
    // Shared by every strip: (list height * 0.75, list height).
    static const engine::Size& cellSize();

    void onExit() override;

private:
    void send();

    engine::ListView* list_ = nullptr;
    int levelType_ = 0;
    FacesPager pager_;
};
