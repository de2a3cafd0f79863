#pragma once
#include <rapidjson/document.h>

#include "game/social/UserInfo_Child.h"

namespace engine {
class HttpResponse;
class ListView;
} // namespace engine

// The shown player's card collection, one row per level and symbol; a card
// not complete shows grey.
class UserInfo_Pokedex : public UserInfo_Child {
public:
    static constexpr const char* kLayout = "csUserInfo/csUserInfo_Pokedex.csb";
    static constexpr const char* kRowLayout = "csUserInfo/csUserInfo_Pokedex_item.csb";

    static UserInfo_Pokedex* create(UserInfo_Main* main);
    virtual bool init(UserInfo_Main* main);
    void ParseNetback(const rapidjson::Value& rows);
    engine::ListView* getList() const { return list_; }

    UserInfo_Pokedex() = default;
    void onEnter() override;

protected:
    ~UserInfo_Pokedex() override;
    void onExit() override;

private:
    using engine::Node::init;
    void onHttpRequestCompleted(engine::HttpResponse* response);

    engine::ListView* list_ = nullptr;
    bool asked_ = false;
};
