#pragma once
#include <string>

#include <rapidjson/document.h>

#include "game/social/UserInfo_ListChild.h"

namespace engine {
class HttpResponse;
class Widget;
} // namespace engine

// The gifts the shown player received, ten rows a page; a sender's picture
// opens the sender's panel in place of this one.
class UserInfo_Gifts : public UserInfo_ListChild {
public:
    static constexpr const char* kLayout = "csUserInfo/csUserInfo_Gifts.csb";
    static constexpr const char* kRowLayout = "csUserInfo/csUserInfo_Gifts_item.csb";

    static UserInfo_Gifts* create(UserInfo_Main* main);
    virtual bool init(UserInfo_Main* main);

    void setData(const rapidjson::Value& rows);
    void headCallback(engine::Widget* picture);
    // The icon layout of a gift code; empty for a code that may not name a file.
    static std::string iconLayout(const std::string& prizeCode);

    UserInfo_Gifts() = default;

protected:
    std::string pageName() const override;
    std::string pageBody() const override;
    void onPage(engine::HttpResponse* response) override;

private:
    using engine::Node::init;
};
