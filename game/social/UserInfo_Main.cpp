/*
 * Runs the player panel: a header with four tabs over a background that holds one page at a time.
 * swithTo drops the old page, creates the new one hidden and starts a resize of the background;
 * update carries the resize on frame by frame, and finishGrow then reveals the page and tells it
 * so. Pages call back into the panel for the busy overlay, for dialogs and to open another player
 * in its place.
 */
#include "game/social/UserInfo_Main.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Widget.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/social/UserInfo_Frineds.h"
#include "game/social/UserInfo_Gifts.h"
#include "game/social/UserInfo_NoFriends.h"
#include "game/social/UserInfo_Pokedex.h"
#include "game/social/UserInfo_Profile.h"
#include "game/social/UserInfo_Stats.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"

namespace {
// The order is a rule: entry i gets tag i + 1, and TopSelect passes that tag to swithTo as the
// page kind. The label at index 1 therefore opens kind 2.
const char* const kTabNames[] = {"txt_Profile", "txt_Friends", "txt_Stats", "txt_Gifts"};
const engine::Color3B kChosen{26, 158, 221};
const engine::Color3B kWhite{255, 255, 255};
} // namespace

UserInfo_Main::UserInfo_Main() {
    setIntoActionByType(ActionScaleIn);
    setOutActionByType(ActionScaleOut);
}

UserInfo_Main::~UserInfo_Main() {
    ZQNetWorking::removeNetresquest(this);
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
}

UserInfo_Main* UserInfo_Main::create(const std::string& code, int type) {
    return engine::createAutoreleased<UserInfo_Main>(code, type);
}

bool UserInfo_Main::init(const std::string& code, int) {
    seeUserCode_ = code;
    setAnchorPoint({0.5f, 0.5f});
    if (!ZQShowLayer::init()) return false;
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return false;
    addChild(layout_);
    bg_ = SlotFunction::seekNodeByName(layout_, "img_info_bg");
    top_ = bg_ ? SlotFunction::seekNodeByName(bg_, "panel_Top") : nullptr;
    if (!bg_ || !top_) return false;
    topHeight_ = top_->getContentSize().height;
    if (engine::Widget* close = SocialNodes::pressable(top_, "btn_close"))
        close->addClickEventListener([this](engine::Ref* sender) { onClose(sender); });
    for (int i = 0; i < 4; ++i) {
        engine::Widget* tab = SocialNodes::widget(top_, kTabNames[i]);
        tabs_[static_cast<size_t>(i)] = tab;
        if (!tab) continue;
        tab->setTag(i + 1);
        tab->setTouchEnabled(true);
        tab->addClickEventListener([this](engine::Ref* sender) { TopSelect(sender); });
    }
    // Comes last because the switch colours and disables the tabs and resizes bg_, so all of them
    // must be in place.
    swithTo(Profile);
    return true;
}

bool UserInfo_Main::isOwn() const { return seeUserCode_ == ZQMData::getInstance()->userCode; }

engine::Widget* UserInfo_Main::getTab(int kind) const {
    return kind >= 1 && kind <= 4 ? tabs_[static_cast<size_t>(kind - 1)] : nullptr;
}

void UserInfo_Main::setSlotData(bool isFriend, const std::string& totalSpins, const std::string& spinsWon,
                                const std::string& totalWinnings, const std::string& biggestWin) {
    // friend_ decides which page the friends tab opens, and the texts are copied into a stats page
    // when it is created. A stats page that is already open does not change.
    friend_ = isFriend;
    totalSpins_ = totalSpins;
    spinsWon_ = spinsWon;
    totalWinnings_ = totalWinnings;
    biggestWin_ = biggestWin;
}

// Null as well when the current kind has no page because its creation failed.
UserInfo_Child* UserInfo_Main::getChildLayerByType(int kind) const { return kind == kind_ ? page_ : nullptr; }

void UserInfo_Main::TopSelect(engine::Ref* sender) {
    if (auto* node = dynamic_cast<engine::Node*>(sender)) swithTo(node->getTag());
}

void UserInfo_Main::swithToD(int kind) {
    // The switch runs when the action is stepped, not inside this call, so a page can ask for its
    // own replacement without being removed while its code is still running.
    runAction(engine::Call::create([this, kind] { swithTo(kind); }));
}

void UserInfo_Main::swithTo(int kind) {
    if (kind == kind_) return;
    if (page_) {
        page_->removeFromParent();
        page_ = nullptr;
    }
    // A kind that no tab carries turns all the tabs white.
    for (engine::Widget* tab : tabs_)
        if (tab) tab->setColor(tab->getTag() == kind ? kChosen : kWhite);
    UserInfo_Child* page = nullptr;
    switch (kind) {
    case Profile: page = UserInfo_Profile::create(this); break;
    case Friends:
        if (friend_ || isOwn()) page = UserInfo_Frineds::create(this);
        else page = UserInfo_NoFriends::create(this);
        break;
    case Stats:
        if (UserInfo_Stats* stats = UserInfo_Stats::create(this)) {
            stats->setSlotData(totalSpins_, spinsWon_, totalWinnings_, biggestWin_);
            page = stats;
        }
        break;
    case Gifts: page = UserInfo_Gifts::create(this); break;
    case NoFriends: page = UserInfo_NoFriends::create(this); break;
    case Pokedex: page = UserInfo_Pokedex::create(this); break;
    default: break;
    }
    // Set even when no page was made: the tab stays chosen, page_ stays null and the background
    // keeps its size.
    kind_ = kind;
    if (!page) return;
    page->setAnchorPoint({0, 0});
    // Hidden until finishGrow, so the page does not show over a background of the wrong height.
    page->setVisible(false);
    bg_->addChild(page);
    page_ = page;
    BgscaleY(page->getContentSize().height);
}

void UserInfo_Main::setTabsEnabled(bool on) {
    for (engine::Widget* tab : tabs_)
        if (tab) tab->setEnabled(on);
}

void UserInfo_Main::BgscaleY(float pageHeight) {
    target_ = pageHeight + topHeight_;
    // The speed is signed, so the same code grows and shrinks. From a height of 400, a page of 500
    // under a header of 100 gives a target of 600 and a speed of 200 / kGrowTime. A switch in
    // mid-growth starts again from the height reached so far.
    speed_ = (target_ - bg_->getContentSize().height) / kGrowTime;
    growing_ = true;
    // Keeps the player from choosing another tab until the resize is over.
    setTabsEnabled(false);
    scheduleUpdate();
}

void UserInfo_Main::update(float dt) {
    if (!growing_) return;
    const float height = bg_->getContentSize().height + speed_ * dt;
    // Tested before the height is applied, so no frame overshoots: at 590 with a step of 20 and a
    // target of 600, finishGrow sets exactly 600. A speed of 0 ends on the first update and still
    // reveals the page.
    if (speed_ == 0 || (speed_ > 0 && height >= target_) || (speed_ < 0 && height <= target_)) {
        finishGrow();
        return;
    }
    bg_->setContentSize({bg_->getContentSize().width, height});
    // The header rides on the background's top edge, so it moves with the height.
    top_->setPositionY(height);
}

void UserInfo_Main::finishGrow() {
    growing_ = false;
    unscheduleUpdate();
    if (speed_ != 0) {
        bg_->setContentSize({bg_->getContentSize().width, target_});
        top_->setPositionY(target_);
    }
    setTabsEnabled(true);
    if (page_) {
        // onShowFinish is the page's own code and could lead to the page being removed; the
        // reference keeps it alive until the call returns.
        engine::RefPtr<UserInfo_Child> hold(page_);
        page_->setVisible(true);
        page_->onShowFinish();
    }
}

void UserInfo_Main::ShowLoading(bool show) {
    // Removing first keeps to one overlay however often it is asked for, and makes a second hide
    // harmless.
    removeChildByTag(kLoadingTag);
    if (!show) return;
    if (Loading* overlay = Loading::create(false, 1.5f)) addChild(overlay, kDialogZ, kLoadingTag);
}

void UserInfo_Main::addDialog(engine::Node* dialog) {
    if (dialog) addChild(dialog, kDialogZ);
}

void UserInfo_Main::addDialogAndVisit(engine::Node* dialog) {
    if (!dialog) return;
    // Nothing here shows the layout again, and onOK only removes the dialog, so whoever adds the
    // dialog has to call setCSLayerVisit(true) afterwards.
    setCSLayerVisit(false);
    addChild(dialog, kDialogZ);
}

void UserInfo_Main::setCSLayerVisit(bool visible) {
    if (layout_) layout_->setVisible(visible);
}

void UserInfo_Main::showConnectionLost() {
    if (csDialog* dialog = csDialog::create(DialogConnectionLost)) {
        dialog->setOkCallBack([this](engine::Ref* d) { onOK(d); });
        dialog->setCloseCallBack([this](engine::Ref* d) { onOK(d); });
        addDialog(dialog);
    }
}

void UserInfo_Main::showMessage(const std::string& text) {
    if (csDialog* dialog = csDialog::create(DialogTips)) {
        dialog->setText(text);
        dialog->setOkCallBack([this](engine::Ref* d) { onOK(d); });
        dialog->setCloseCallBack([this](engine::Ref* d) { onOK(d); });
        addDialog(dialog);
    }
}

void UserInfo_Main::RemoveAndOpen(const std::string& code) {
    engine::Node* parent = getParent();
    if (!parent) return;
    // Created before anything is given up, so a failure leaves the current panel as it was.
    UserInfo_Main* next = create(code, Profile);
    if (!next) return;
    // Leaving the parent may drop the last reference to this panel while the function is still
    // running.
    engine::RefPtr<UserInfo_Main> hold(this);
    next->setAnchorPoint(getAnchorPoint());
    next->setPosition(getPosition());
    next->setContentSize(getContentSize());
    next->setRoomCode(roomCode_);
    // Handed over to the new panel, which now stands in for this one towards whoever opened it.
    next->setCloseCallback(takeCloseCallback());
    parent->addChild(next, getLocalZOrder());
    removeFromParent();
}

void UserInfo_Main::onClose(engine::Ref* sender) {
    HideBackGround();
    ZQShowLayer::onClose(sender);
}

void UserInfo_Main::ReturnClose() { onClose(nullptr); }

void UserInfo_Main::onOK(engine::Ref* dialog) {
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParent();
}

void UserInfo_Main::onEnter() {
    ZQShowLayer::onEnter();
    _LoadScene();
    // The listener is registered under the panel's own pointer. During RemoveAndOpen the new panel
    // can enter before the old one exits, and the old one then removes only its own entry.
    if (GameScene* root = GameScene::getInstance()) root->AddKeyListener(this, [this] { ReturnClose(); });
}

void UserInfo_Main::onExit() {
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
    ZQShowLayer::onExit();
}

void UserInfo_Main::ActionCallBack() {
    // The background is shown only when the current level is 0, whereas onClose calls
    // HideBackGround in every case.
    if (ZQMData::getInstance()->getCurrentLevels() == 0) ShowBackGround();
}
