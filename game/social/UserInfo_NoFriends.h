#pragma once
#include "game/social/UserInfo_Child.h"

namespace engine {
class HttpResponse;
}

// The panel's page for a player who is not a friend: one add button.
class UserInfo_NoFriends : public UserInfo_Child {
public:
    static constexpr const char* kLayout = "csUserInfo/csUserInfo_NoFriends.csb";
    static constexpr int kLoadingTag = 2;

    static UserInfo_NoFriends* create(UserInfo_Main* main);
    virtual bool init(UserInfo_Main* main);
    void addfriend(engine::Ref* sender);

    UserInfo_NoFriends() = default;

protected:
    ~UserInfo_NoFriends() override;
    void onExit() override;

private:
    using engine::Node::init;
    void onHttpRequestCompleted(engine::HttpResponse* response);
};
