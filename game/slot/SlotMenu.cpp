// The table's menu and the screens its notifications open: settings, help,
// the invitation panel, the activity results and the table chat. Each screen
// comes from the table's seam list (SlotScreens); a null one adds nothing and
// the table carries on.
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/widgets/Button.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScreens.h"
#include "game/ui/suspMenu.h"

using engine::Widget;

namespace {
constexpr float kPressTime = 0.1f;

// The stop comes first so that a quick second tap restarts the click rather than layering it over
// the one still sounding.
void clickSound() {
    ZQSound* sound = ZQSound::getInstance();
    sound->stopEffic(effic_Button);
    sound->playrEffic(effic_Button);
}
} // namespace

// The level's own menu reaches the help and setting handlers through these posts, while the small
// popup calls them directly from MenuBtnClick, so both menus open the same screens.
void Slot::addMenuObservers() {
    ZQNotification::add(this, &Slot::MSG_ToSetting, "N_TOSETTING");
    ZQNotification::add(this, &Slot::MSG_ToHelp, "N_TOHELP");
    ZQNotification::add(this, &Slot::MSG_ShowInviteFriends, "N_INVITEFRIENDS");
}

// A layout without the button, or with a node of that name that is no widget, gets no listener. A
// touch listener is used because Menuclick needs the press and cancel phases for its scaling.
void Slot::loadMenu() {
    auto* button = dynamic_cast<Widget*>(SlotFunction::seekNodeByName(root_, "btn_menu_btn"));
    if (!button) return;
    button->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { Menuclick(s, t); });
}

// Runs for each phase of a touch, but only Ended gets past the switch. A cancelled touch therefore
// restores the scale and opens nothing.
void Slot::Menuclick(engine::Ref* sender, Widget::TouchEventType type) {
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button) return;
    switch (type) {
    case Widget::TouchEventType::Began:
        pressScale(button, 0.93f, kPressTime);
        clickSound();
        return;
    case Widget::TouchEventType::Cancelled: pressScale(button, 1, kPressTime); return;
    case Widget::TouchEventType::Moved: return;
    case Widget::TouchEventType::Ended: break;
    }
    pressScale(button, 1, kPressTime);
    if (JsonData::getInstance()->getHasMenu()) {
        // The level's own menu posts "N_TOCUSTOMS", "N_TOHELP" or "N_TOSETTING".
        if (engine::Node* menu = SlotScreens::create(SlotScreens::Screen::Menu_layer)) {
            menu->setAnchorPoint({0, 0});
            menu->setPosition(0, 0);
            addChild(menu, kMenuZ);
        }
        return;
    }
    suspMenu* menu = suspMenu::create(0);
    if (!menu) return;
    menu->setName(kMenuName);
    const engine::Size size = button->getContentSize();
    // The button's position is in its parent's space, so it goes through world space into the
    // table's. The menu then sits half a width left and a full height down: a button of 80 by 60
    // at (600, 700) puts it at (560, 640).
    const engine::Vec2 at = convertToNodeSpace(button->getParent()->convertToWorldSpace(button->getPosition()));
    menu->setPosition(at.x - size.width / 2, at.y - size.height);
    // The names are the keys MenuBtnClick compares, so a renamed entry must change in both places.
    const struct {
        const char* picture;
        const char* name;
    } items[] = {{"GameMenu/Menu_Lobby.png", "exit"}, {"GameMenu/Menu_Help.png", "help"},
                 {"GameMenu/Menu_Setting.png", "setting"}};
    for (const auto& item : items) {
        engine::Button* entry = engine::Button::create(item.picture);
        // A missing picture costs only its own entry; the others still go in.
        if (!entry) continue;
        entry->setName(item.name);
        entry->setTouchEnabled(true);
        entry->addClickEventListener([this](engine::Ref* s) { MenuBtnClick(s); });
        menu->addBtnChild(entry);
    }
    addChild(menu, kMenuZ);
}

// Picks the handler by the node's name. A name outside the three gives the click sound and nothing
// more.
void Slot::MenuBtnClick(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    clickSound();
    const std::string name = item->getName();
    if (name == "exit") MSG_ToCustoms(nullptr);
    else if (name == "help") MSG_ToHelp(nullptr);
    else if (name == "setting") MSG_ToSetting(nullptr);
}

void Slot::MSG_ToSetting(engine::Ref*) {
    SlotScreens::Args args;
    args.number = 0;
    if (engine::Node* setting = SlotScreens::create(SlotScreens::Screen::ZQSetting, args)) addChild(setting, kSettingZ);
}

void Slot::MSG_ToHelp(engine::Ref*) {
    SlotScreens::Args args;
    // The order is fixed: level first, then the table type as a number.
    args.numbers = {level_, static_cast<int>(type_)};
    if (engine::Node* help = SlotScreens::create(SlotScreens::Screen::csGameHelp, args)) addChild(help, kHelpZ);
}

void Slot::MSG_ShowInviteFriends(engine::Ref*) {
    // The tag marks an open panel, so a repeated notification adds no second one.
    if (getChildByTag(kInviteTag)) return;
    if (engine::Node* panel = SlotScreens::create(SlotScreens::Screen::InviteFriends))
        addChild(panel, kInviteZ, kInviteTag);
}

void Slot::ShowActivityWin(int a, int b, int c, int d) { showActivity(true, {a, b, c, d}); }

void Slot::ShowActivityLose(int a, int b) { showActivity(false, {a, b}); }

// The popup itself takes the tag tested here, so while one result is up a second is only logged
// and dropped.
void Slot::showActivity(bool win, const std::vector<int>& values) {
    // The activity's poll runs outside the queue: ending a step here would
    // skip one when the popup up now closes.
    if (getChildByTag(kQueuePopupTag)) {
        engine::log("Slot: activity result not shown, a popup holds tag %d", kQueuePopupTag);
        return;
    }
    SlotScreens::Args args;
    args.numbers = values;
    engine::Node* popup =
        SlotScreens::create(win ? SlotScreens::Screen::Act_Winner : SlotScreens::Screen::Act_Winner_Lose, args);
    if (popup) addChild(popup, kActivityZ, kQueuePopupTag);
}

// The panel becomes a child of "pel_notice" and takes its size twice: in the arguments, for use
// while it is built, and as its content size afterwards. Without that node the table has no chat.
void Slot::loadChat() {
    engine::Node* notice = SlotFunction::seekNodeByName(root_, "pel_notice");
    if (!notice) return;
    SlotScreens::Args args;
    args.host = this;
    args.width = notice->getContentSize().width;
    args.height = notice->getContentSize().height;
    engine::Node* chat = SlotScreens::create(SlotScreens::Screen::ChatPanel, args);
    if (!chat) return;
    chat->setContentSize(notice->getContentSize());
    chat->setAnchorPoint({0, 0});
    chat->setPosition(0, 0);
    notice->addChild(chat);
}
