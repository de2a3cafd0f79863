#pragma once
#include <rapidjson/document.h>

#include "engine/core/Geometry.h"
#include "game/social/PanelPaging.h"
#include "game/social/UserInfo_Child.h"

namespace engine {
class HttpResponse;
class ListView;
class Widget;
} // namespace engine

// The panel's friend list of the shown player, ten rows a page; a row's add
// button befriends that row's player.
class UserInfo_Frineds : public UserInfo_Child {
public:
    static constexpr const char* kLayout = "csUserInfo/csUserInfo_Friends.csb";
    static constexpr const char* kRowLayout = "csUserInfo/csUserInfo_Friends_item.csb";

    static UserInfo_Frineds* create(UserInfo_Main* main);
    virtual bool init(UserInfo_Main* main);

    void link(bool overlay);
    void listListen(engine::Ref* sender, int event);
    void setData(const rapidjson::Value& rows);
    void AddFriend(engine::Widget* button);
    void onShowFinish() override;

    engine::ListView* getList() const { return list_; }
    const PanelPaging& getPaging() const { return paging_; }
    const engine::Rect& getVisibleRect() const { return visible_; }

    UserInfo_Frineds() = default;

protected:
    ~UserInfo_Frineds() override;
    void onExit() override;

private:
    using engine::Node::init;
    void onHttpRequestCompleted(engine::HttpResponse* response);
    void onAddHttpRequestCompleted(engine::HttpResponse* response, engine::Widget* button);

    engine::Node* layout_ = nullptr;
    engine::ListView* list_ = nullptr;
    engine::Node* prompt_ = nullptr;
    PanelPaging paging_;
    engine::Rect visible_;
};
