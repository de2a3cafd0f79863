#pragma once
#include <map>
#include <string>

#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class ListView;
class Widget;
} // namespace engine

// The free-chips list: a nickname prize, relief chips and a share prize as
// rows of "freeMoney.asp", with buttons for the older sign-in, the week
// prize and the support contact. A row button keeps its state in its value
// slot: 0 ready to receive, 1 done (its row goes), 2 an action is needed first.
class DayRewardsLayer : public ZQShowLayer, public AlertDelegate {
public:
    enum RowState { StateReady = 0, StateDone = 1, StateAction = 2 };

    static constexpr const char* kLayout = "quorvel/Relieve.ExportJson";
    static constexpr const char* kListPage = "freeMoney.asp";
    static constexpr const char* kListTag = "free";
    static constexpr const char* kReceiveIcon = "toreceive.png";
    static constexpr int kBusyTag = 51, kBusyZ = 5, kPetNameZ = 5, kSignInZ = 10, kDialogZ = 10;

    static DayRewardsLayer* create();
    bool init() override;

    // The row buttons.
    void onDaily(engine::Ref* sender);
    void onSupply(engine::Ref* sender);
    void onShare(engine::Ref* sender);
    void onWeek(engine::Ref* sender);
    void onName(engine::Ref* sender);
    void onQQ(engine::Ref* sender);

    void onListCompleted(engine::HttpResponse* response);
    // One reply of a row action, by its tag ("benefit", "share", "sharefree", "PetName", "weekOne").
    void onActionCompleted(const std::string& tag, engine::HttpResponse* response);
    void showList();
    // Removes the dialog.
    void onOK(engine::Ref* dialog) override;

    engine::ListView* getList() const { return list_; }
    engine::Widget* getButton(const std::string& name) const;
    static int stateOf(const engine::Widget* button);
    static void setState(engine::Widget* button, int state);

protected:
    ~DayRewardsLayer() override;
    void _Load() override;
    void onExit() override;

private:
    void post(const std::string& page, const std::string& body, const std::string& tag);
    void applyState(const char* row, const char* button, int state);
    void setRowText(const char* row, const char* label, const std::string& text);
    void showReply(const std::string& text);

    engine::Node* layout_ = nullptr;     // a child
    engine::ListView* list_ = nullptr;   // "List_content"
    std::map<std::string, std::string> prizes_;  // by action tag, from the list
};
