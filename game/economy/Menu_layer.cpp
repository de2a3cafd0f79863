/*
 * Builds a dimmed menu from the level's layout file and turns its exit, help and settings buttons
 * into notifications, so the code that changes scene stays outside this class. init wires the
 * controls by name and starts the two sound boxes from the state kept in ZQMData; after that each
 * tap runs one callback. The settings tap also removes the menu, while exit and help only post.
 */
#include "game/economy/Menu_layer.h"

#include "game/economy/ZQSetting.h"
#include "engine/widgets/LayoutLoader.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/social/SocialNodes.h"

using engine::CheckBox;
using SoundSwitches::switched;

// --- Menu_layer ---

Menu_layer::Menu_layer() {
    setIntoActionByType(ActionMoveInTop);
    setOutActionByType(ActionMoveOutTop);
}

bool Menu_layer::init() {
    // Black at alpha 128 of 255, so what lies behind shows through at about half strength.
    if (!initWithColor({0, 0, 0, 128})) return false;
    engine::Node* layout = engine::LayoutLoader::loadNode(JsonData::getInstance()->getMenuPath());
    if (!layout) return false;  // a menu that cannot close must not cover the table
    addChild(layout);
    auto click = [layout](const char* name, std::function<void(engine::Ref*)> handler) {
        // A button that is not found is skipped, and the other buttons are still wired.
        if (engine::Widget* w = SocialNodes::pressable(layout, name)) w->addClickEventListener(std::move(handler));
    };
    click("btn_exit", [this](engine::Ref* s) { menu_exit_callback(s); });
    click("btn_help", [this](engine::Ref* s) { menu_help_callback(s); });
    click("btn_setting", [this](engine::Ref* s) { menu_setting_callback(s); });
    click("btn_close", [this](engine::Ref* s) { onClose(s); });
    ZQMData* data = ZQMData::getInstance();
    if (CheckBox* bgm = SoundSwitches::box(layout, "cbx_BGM", data->GetBackIsPlay()))
        bgm->addEventListener([this](engine::Ref* s, CheckBox::EventType t) { OpenNCloseBGM(s, t); });
    if (CheckBox* effect = SoundSwitches::box(layout, "cbx_Effect", data->GetEfficIsPlay()))
        effect->addEventListener([this](engine::Ref* s, CheckBox::EventType t) { OpenNCloseEffect(s, t); });
    return true;
}

void Menu_layer::onEnter() {
    ZQShowLayer::onEnter();
    _LoadScene();
}

void Menu_layer::menu_exit_callback(engine::Ref*) { ZQNotification::post("N_TOCUSTOMS"); }

void Menu_layer::menu_help_callback(engine::Ref*) { ZQNotification::post("N_TOHELP"); }

void Menu_layer::menu_setting_callback(engine::Ref*) {
    // Removal may drop the last reference to this menu; hold keeps it alive until the post has
    // returned.
    engine::RefPtr<Menu_layer> hold(this);
    removeFromParent();  // at once, without the leave animation
    ZQNotification::post("N_TOSETTING");
}

void Menu_layer::OpenNCloseBGM(engine::Ref*, CheckBox::EventType type) {
    bool on = false;
    // The value of on counts only when switched returns true; otherwise the music setting stays as
    // it was.
    if (switched(type, on)) SoundSwitches::setMusic(on);
}

void Menu_layer::OpenNCloseEffect(engine::Ref*, CheckBox::EventType type) {
    bool on = false;
    if (switched(type, on)) SoundSwitches::setEffects(on);
}

