#pragma once
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Geometry.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class ListView;
class ScrollView;
class Widget;
} // namespace engine

// The lobby's friends screen: online players in a grid of four a row, loaded
// twelve at a time, the own friends in a strip with the add-by-code button,
// and the friend requests waiting for an answer.
class FriendsLayer : public ZQShowLayer, public AlertDelegate {
public:
    static constexpr const char* kLayout = "quorvel/friend.ExportJson";
    static constexpr const char* kRequestLayout = "quorvel/friend_request.ExportJson";
    static constexpr const char* kSheet = "quorvel/friend_frames.plist";
    static constexpr int kHintTag = 2;
    static constexpr int kLoadingTag = 2;
    static constexpr int kPopupZ = 5;
    static constexpr float kCell = 180;
    static constexpr int kColumns = 4;
    static constexpr int kPageSize = 12;

    // 0 opens on the friends tab, any other value on the requests tab.
    static FriendsLayer* create(int tab);
    virtual bool init(int tab);

    void ChangeScene(engine::Ref* tab);
    // 0 online players and friends ("onlion"), 1 requests ("request").
    void link(int kind);
    void more();
    void scrollMoveCallback(engine::Ref* sender, int event);
    void onHttpRequestCompleted(const std::string& tag, engine::HttpResponse* response);
    void linkError(const std::string& tag);
    void acceptRequest(engine::Widget* button);
    void refuseRequest(engine::Widget* button);
    void friendsAddByData(const rapidjson::Value& friends);
    void FriendrefreshView(const rapidjson::Value& friends);
    void MSG_FriendrefreshView(const std::string& json);
    void addNewPlay(const rapidjson::Value& people);
    engine::Widget* createHead(const std::string& code, const std::string& head, const std::string& vip,
                               const std::string& name, const engine::Size& size);
    void ResetPos(engine::ScrollView* container);
    void addhint(engine::Node* target, const std::string& text, std::function<void()> callback);
    void removehint(int which);
    void onPlayerClick(engine::Widget* cell);
    void ShowAddFriendsLayer();

    // The grid's inner height for n cells in a view of `viewHeight`, and the
    // lower-left corner of cell i in it.
    static float gridHeight(size_t cells, float viewHeight);
    static engine::Vec2 cellPosition(size_t index, float height);

    engine::ScrollView* getGrid() const { return grid_; }
    engine::ListView* getStrip() const { return strip_; }
    engine::ListView* getRequests() const { return requests_; }
    int getPageCount() const { return pageCount_; }
    bool isMoreAllowed() const { return moreAllowed_; }

    FriendsLayer();

protected:
    ~FriendsLayer() override;
    void onEnter() override;
    void onExit() override;

private:
    using ZQShowLayer::init;
    void post(const std::string& body, const std::string& page, const std::string& tag, bool overlay);
    void answer(engine::Widget* button, int accessType, const char* tag);
    void clearStrip();
    void showOverlay();

    engine::Node* layout_ = nullptr;
    engine::Node* friendsPanel_ = nullptr;
    engine::Node* reminderPanel_ = nullptr;
    engine::ScrollView* grid_ = nullptr;
    engine::ListView* strip_ = nullptr;
    engine::ListView* requests_ = nullptr;
    engine::Widget* friendsTab_ = nullptr;
    engine::Widget* reminderTab_ = nullptr;
    int pageCount_ = 0;
    bool moreAllowed_ = true;
    long answering_ = -1;
};
