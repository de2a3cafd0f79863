/*
 * Sends an add-friend request for the player the panel shows, from a page with a single button. A
 * press puts up the page's own overlay and posts the request; the reply removes the overlay, then
 * shows the server's message and, on success, hands the new friend list to listeners by
 * notification. The reply callback holds a plain pointer to the page, so pending requests are
 * dropped both when the page leaves the scene and when it is destroyed.
 */
#include "game/social/UserInfo_NoFriends.h"

#include "engine/services/BoxedString.h"
#include "engine/widgets/Widget.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/social/UserInfo_Main.h"
#include "game/ui/Loading.h"

UserInfo_NoFriends* UserInfo_NoFriends::create(UserInfo_Main* main) {
    return engine::createAutoreleased<UserInfo_NoFriends>(main);
}

UserInfo_NoFriends::~UserInfo_NoFriends() {
    ZQNetWorking::removeNetresquest(this);
    ZQNotification::removeAll(this);
}

void UserInfo_NoFriends::onExit() {
    ZQNetWorking::removeNetresquest(this);
    ZQNotification::removeAll(this);
    UserInfo_Child::onExit();
}

bool UserInfo_NoFriends::init(UserInfo_Main* main) {
    engine::Node* layout = loadPage(main, kLayout);
    if (!layout) return false;
    if (engine::Widget* add = SocialNodes::pressable(layout, "btn_add"))
        add->addClickEventListener([this](engine::Ref* s) { addfriend(s); });
    return true;
}

void UserInfo_NoFriends::addfriend(engine::Ref*) {
    // Taking away an earlier overlay first means repeated presses never stack two under the same
    // tag, and the one removal in the reply handler is enough.
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(false, 1.5f)) addChild(overlay, 3, kLoadingTag);
    ZQNetWorking::link_post(this, SocialRequests::kInformation,
                            SocialRequests::information(1, main_->getSeeUserCode()), "addfriend",
                            [this](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r); });
}

void UserInfo_NoFriends::onHttpRequestCompleted(engine::HttpResponse* response) {
    removeChildByTag(kLoadingTag);
    rapidjson::Document doc;
    if (!readReply(response, doc, "UserInfo_NoFriends")) return;
    if (!ReplyRead::isSuccess(doc)) {
        main_->showMessage(ReplyRead::msg(doc));
        return;
    }
    // The list travels as JSON text. An element without "myFriend" posts nothing, and the server's
    // message is shown either way.
    for (const auto& element : ReplyRead::httpParam(doc).GetArray())
        if (const rapidjson::Value* friends = ReplyRead::find(element, "myFriend"))
            ZQNotification::post("N_FRIENDREFRESH", engine::BoxedString::create(SocialNodes::toJson(*friends)));
    ZQPlatform::ShowMsg(ReplyRead::msg(doc));
}
