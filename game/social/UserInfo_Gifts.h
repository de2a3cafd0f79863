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

// The gifts the shown player received, ten rows a page; a sender's picture
// opens the sender's panel in place of this one.
class UserInfo_Gifts : public UserInfo_Child {
public:
    static constexpr const char* kLayout = "csUserInfo/csUserInfo_Gifts.csb";
    static constexpr const char* kRowLayout = "csUserInfo/csUserInfo_Gifts_item.csb";

    static UserInfo_Gifts* create(UserInfo_Main* main);
    virtual bool init(UserInfo_Main* main);

    void link(bool overlay);
    void listListen(engine::Ref* sender, int event);
    void setData(const rapidjson::Value& rows);
    void headCallback(engine::Widget* picture);
    void onShowFinish() override;
    // The icon layout of a gift code; empty for a code that may not name a file.
    static std::string iconLayout(const std::string& prizeCode);

    engine::ListView* getList() const { return list_; }
    const PanelPaging& getPaging() const { return paging_; }

    UserInfo_Gifts() = default;

protected:
    ~UserInfo_Gifts() override;
    void onExit() override;

private:
    using engine::Node::init;
    void onHttpRequestCompleted(engine::HttpResponse* response);

    engine::ListView* list_ = nullptr;
    PanelPaging paging_;
    engine::Rect visible_;
};
