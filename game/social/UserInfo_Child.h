#pragma once
#include <rapidjson/document.h>

#include "engine/scene/Node.h"

namespace engine {
class HttpResponse;
}
class UserInfo_Main;

// Base of every page of the player panel. A page is a child of the panel's
// background; the panel outlives it.
class UserInfo_Child : public engine::Node {
public:
    // The panel's grow animation has ended and the page shows.
    virtual void onShowFinish() {}
    UserInfo_Main* getMain() const { return main_; }

protected:
    // Loads the page's layout into it and takes the layout's size; null when
    // the layout is missing.
    engine::Node* loadPage(UserInfo_Main* main, const char* layout);
    // An answer to one of the page's requests: true for a reply envelope. A
    // transport failure (analytics event 5 with `self`) or bytes that are not
    // JSON show the connection-lost dialog on the panel; anything else without
    // "code" is ignored.
    bool readReply(engine::HttpResponse* response, rapidjson::Document& doc, const char* self);

    UserInfo_Main* main_ = nullptr;
};
