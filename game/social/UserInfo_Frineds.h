#pragma once
#include <rapidjson/document.h>

#include "game/social/UserInfo_ListChild.h"

namespace engine {
class HttpResponse;
class Widget;
} // namespace engine

// The panel's friend list of the shown player, ten rows a page; a row's add
// button befriends that row's player.
class UserInfo_Frineds : public UserInfo_ListChild {
public:
    static constexpr const char* kLayout = "csUserInfo/csUserInfo_Friends.csb";
    static constexpr const char* kRowLayout = "csUserInfo/csUserInfo_Friends_item.csb";

    static UserInfo_Frineds* create(UserInfo_Main* main);
    virtual bool init(UserInfo_Main* main);

    void setData(const rapidjson::Value& rows);
    void AddFriend(engine::Widget* button);

    UserInfo_Frineds() = default;

protected:
    std::string pageName() const override;
    std::string pageBody() const override;
    void onPage(engine::HttpResponse* response) override;

private:
    using engine::Node::init;
    void onAddHttpRequestCompleted(engine::HttpResponse* response, engine::Widget* button);

    engine::Node* prompt_ = nullptr;
};
