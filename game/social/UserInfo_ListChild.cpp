/*
 * Drives the paged request cycle for the pages that show a list. link asks paging_ for leave,
 * posts the subclass's page and body, and clears the overlay and the loading state before onPage
 * sees the answer; reaching the bottom of the list starts the next round.
 */
#include "game/social/UserInfo_ListChild.h"

#include "engine/widgets/ListView.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/social/UserInfo_Main.h"

UserInfo_ListChild::~UserInfo_ListChild() { ZQNetWorking::removeNetresquest(this); }

void UserInfo_ListChild::onExit() {
    ZQNetWorking::removeNetresquest(this);
    UserInfo_Child::onExit();
}

bool UserInfo_ListChild::initList(UserInfo_Main* main, const char* layout, const char* listName) {
    layout_ = loadPage(main, layout);
    if (!layout_) return false;
    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout_, listName));
    if (!list_) return false;
    list_->addEventListener([this](engine::Ref* s, engine::ScrollView::EventType e) {
        listListen(s, static_cast<int>(e));
    });
    return true;
}

void UserInfo_ListChild::onShowFinish() {
    // Measured only once the panel has stopped growing, since its resizing can move the list on
    // the screen.
    visible_.origin = list_->convertToWorldSpace({0, 0});
    visible_.size = list_->getContentSize();
}

bool UserInfo_ListChild::insideList(engine::Node* node) const { return SocialNodes::centreInside(node, visible_); }

void UserInfo_ListChild::link(bool overlay) {
    // A refused request returns before the overlay is shown, as no answer would come to take it
    // down.
    if (!paging_.request()) return;
    if (overlay) main_->ShowLoading(true);
    ZQNetWorking::link_post(this, pageName(), pageBody(), "init", [this](engine::HttpClient*, engine::HttpResponse* r) {
        main_->ShowLoading(false);
        paging_.answered();
        onPage(r);
    });
}

void UserInfo_ListChild::listListen(engine::Ref*, int event) {
    if (event == static_cast<int>(engine::ScrollView::EventType::ScrolledToBottom)) link(false);
}
