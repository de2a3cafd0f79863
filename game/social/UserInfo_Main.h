#pragma once
#include <array>
#include <string>

#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class Widget;
}
class UserInfo_Child;

// Page kinds of the player panel; the value is also the tag of its tab label.
enum UInfoType : int { Profile = 1, Friends = 2, Stats = 3, Gifts = 4, NoFriends = 5, Pokedex = 6 };

// The player panel: one player, named by user code, on one of its pages, with
// four tab labels at the top. The background grows to each page's height in
// 0.2 s; tabs ignore taps meanwhile.
class UserInfo_Main : public ZQShowLayer, public AlertDelegate {
public:
    static constexpr const char* kLayout = "csUserInfo/csUserInfo.csb";
    static constexpr int kLoadingTag = 2;
    static constexpr int kDialogZ = 3;
    static constexpr float kGrowTime = 0.2f;

    // Every caller passes kind 1; the panel opens on the profile whatever the kind.
    static UserInfo_Main* create(const std::string& code, int type);
    virtual bool init(const std::string& code, int type);

    void swithTo(int kind);
    // The same one action step later, so a page's own button may ask for it.
    void swithToD(int kind);
    void TopSelect(engine::Ref* sender);

    const std::string& getSeeUserCode() const { return seeUserCode_; }
    const std::string& getRoomCode() const { return roomCode_; }
    void setRoomCode(const std::string& code) { roomCode_ = code; }
    void setSlotData(bool isFriend, const std::string& totalSpins, const std::string& spinsWon,
                     const std::string& totalWinnings, const std::string& biggestWin);
    bool isFriend() const { return friend_; }
    void setFriend(bool on) { friend_ = on; }
    bool isOwn() const;

    UserInfo_Child* getChildLayerByType(int kind) const;
    UserInfo_Child* getCurrentPage() const { return page_; }
    int getCurrentKind() const { return kind_; }
    bool isGrowing() const { return growing_; }
    engine::Node* getInfoBackground() const { return bg_; }
    engine::Node* getTopPanel() const { return top_; }
    engine::Widget* getTab(int kind) const;

    void ShowLoading(bool show);
    void addDialog(engine::Node* dialog);
    void addDialogAndVisit(engine::Node* dialog);
    void setCSLayerVisit(bool visible);
    // The connection-lost dialog (type 3) or a one-button message; OK removes it.
    void showConnectionLost();
    void showMessage(const std::string& text);

    // Replaces this panel by the panel of `code`, in the same place, with the
    // room code and the close callback; this one runs none.
    void RemoveAndOpen(const std::string& code);
    void onClose(engine::Ref* sender);
    void ReturnClose();
    void onOK(engine::Ref* dialog) override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    UserInfo_Main();

protected:
    ~UserInfo_Main() override;
    void ActionCallBack() override;

private:
    using ZQShowLayer::init;
    void BgscaleY(float pageHeight);
    void finishGrow();
    void setTabsEnabled(bool on);

    std::string roomCode_;
    UserInfo_Child* page_ = nullptr;  // a child of bg_
    int kind_ = 0;
    std::string seeUserCode_;
    bool friend_ = false;
    std::string totalSpins_, spinsWon_, totalWinnings_, biggestWin_;
    engine::Node* layout_ = nullptr;
    engine::Node* bg_ = nullptr;
    engine::Node* top_ = nullptr;
    float topHeight_ = 0;
    std::array<engine::Widget*, 4> tabs_{};
    float target_ = 0;
    float speed_ = 0;
    bool growing_ = false;
};
