/*
 * Gives the panel's pages one way to load their layout and one way to judge a server answer.
 * loadPage has to succeed first, because readReply uses the main_ it stores without a check.
 */
#include "game/social/UserInfo_Child.h"

#include "engine/widgets/LayoutLoader.h"
#include "game/framework/AppStatistics.h"
#include "game/social/SocialNodes.h"
#include "game/social/UserInfo_Main.h"

engine::Node* UserInfo_Child::loadPage(UserInfo_Main* main, const char* layout) {
    // A failed node init, a null panel and a missing layout all give null, so a page's init has
    // one result to test.
    if (!Node::init() || !main) return nullptr;
    main_ = main;
    engine::Node* root = engine::LayoutLoader::loadNode(layout);
    if (!root) return nullptr;
    addChild(root);
    setContentSize(root->getContentSize());
    return root;
}

bool UserInfo_Child::readReply(engine::HttpResponse* response, rapidjson::Document& doc, const char* self) {
    using SocialNodes::ReplyState;
    const ReplyState state = SocialNodes::read(response, doc);
    if (state == ReplyState::TransportFailed) AppStatistics::send(stts_netwarning, self);
    if (state == ReplyState::TransportFailed || state == ReplyState::Unparsable) main_->showConnectionLost();
    return state == ReplyState::Ok;
}
