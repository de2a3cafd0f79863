#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Widget.h"
#include "game/framework/net/wsDelegate.h"
#include "game/social/InviteSelection.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class ListView;
}

// The table's invitation panel: the player's invitable friends, ten a page,
// marked by hand or all at once, invited to this table in one message. The
// first page is waited for behind the popup's overlay, at most
// SocialRequests::kAnswerWait.
class InviteFriends : public ZQShowLayer, public wsDelegate {
public:
    static constexpr const char* kLayout = "inviteFriends/inviteFriends.csb";
    static constexpr const char* kItemLayout = "inviteFriends/invitFriends_Item.csb";
    static constexpr int kDialogZ = 3;
    static constexpr const char* kWaitKey = "firstPage";

    InviteFriends();
    bool init() override;

    void link();
    void listListen(engine::Ref* sender, engine::ScrollView::EventType type);
    void InviteCallback(engine::Ref* sender);
    void SelectAll(engine::Ref* sender);
    void ChangeItemSelect(engine::Node* row);
    void setItemSelect(engine::Node* row, bool on);
    bool getItemSelect(engine::Node* row) const;
    void ItemTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void onWSMessage(const std::string& type, rapidjson::Document& document) override;
    void onOK(engine::Ref*) {}

    const InviteSelection& getSelection() const { return selection_; }
    int getPageCount() const { return pages_; }
    bool isLoadingPage() const { return loading_; }
    engine::ListView* getList() const { return list_; }
    // The rows' item nodes, in list order.
    const std::vector<engine::Node*>& getRows() const { return rows_; }

protected:
    ~InviteFriends() override;
    void _Load() override;
    void onExit() override;

private:
    long rowIndex(engine::Node* row) const;
    void syncMark(size_t index);
    void onPage(rapidjson::Document& document);

    InviteSelection selection_;
    std::vector<engine::Node*> rows_;  // owned by the list
    int pages_ = 0;
    bool loading_ = false;
    engine::Widget* invite_ = nullptr;
    engine::Node* prompt_ = nullptr;
    engine::ListView* list_ = nullptr;
};
