/*
 * Shows the settings popup and applies its two sound switches. init loads the layout, sets each
 * check box from the stored state and routes its events to SetTouchEvent, which passes the new
 * state to SoundSwitches. Changes take effect at once; there is no confirm step, and closing only
 * dismisses the popup.
 */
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

void SoundSwitches::setMusic(bool on) {
    // Stored first, because the play call takes no argument and serves both switching on and
    // switching off.
    ZQMData::getInstance()->SetBackIsPlay(on);
    ZQSound::getInstance()->playBackgroudMusic();
}

void SoundSwitches::setEffects(bool on) { ZQMData::getInstance()->SetEfficIsPlay(on); }

CheckBox* SoundSwitches::box(engine::Node* root, const char* name, bool on) {
    auto* box = dynamic_cast<CheckBox*>(SlotFunction::seekNodeByName(root, name));
    if (box) {
        box->setTouchEnabled(true);
        box->setSelected(on);
    }
    return box;
}

bool SoundSwitches::switched(CheckBox::EventType type, bool& on) {
    switch (type) {
    case CheckBox::EventType::Selected: on = true; return true;
    case CheckBox::EventType::Unselected: on = false; return true;
    }
    // An event value outside the two cases leaves on untouched, so callers must test the result
    // before using it.
    return false;
}

// --- ZQSetting ---

ZQSetting::ZQSetting() {
    showBack(true);
    setIntoActionByType(ActionMoveInTop);
    setOutActionByType(ActionMoveOutTop);
}

ZQSetting* ZQSetting::create(bool fromLobby) {
    auto* layer = new ZQSetting();
    // A failed init gives up the new object's reference here; on success autorelease does so
    // later, so the caller must add the layer to a parent or retain it.
    if (!layer->init(fromLobby)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ZQSetting::init(bool fromLobby) {
    // A plain layer: the settings show at once, without the busy overlay.
    if (!engine::Layer::init()) return false;
    fromLobby_ = fromLobby;
    engine::Node* layout = engine::LayoutLoader::loadNode(JsonData::getInstance()->getSetting());
    if (!layout) return false;
    layout_ = layout;
    addChild(layout);
    ZQMData* data = ZQMData::getInstance();
    // Each box gets its stored state before its listener is attached, so setting it up does not go
    // through SetTouchEvent. A box the layout lacks is skipped.
    for (auto [name, on] : {std::pair<const char*, bool>{"cbox_bg", data->GetBackIsPlay()},
                            std::pair<const char*, bool>{"cbox_effect", data->GetEfficIsPlay()}})
        if (CheckBox* box = SoundSwitches::box(layout, name, on))
            box->addEventListener([this](engine::Ref* s, CheckBox::EventType t) { SetTouchEvent(s, t); });
    if (engine::Widget* close = SocialNodes::widget(layout, "btn_close")) {
        close->setTouchEnabled(true);
        close->addTouchEventListener(
            [this](engine::Ref* s, engine::Widget::TouchEventType t) { ClosetouchEvent(s, t); });
    }
    _LoadScene();
    return true;
}

void ZQSetting::SetTouchEvent(engine::Ref* sender, CheckBox::EventType type) {
    bool on = false;
    if (!switched(type, on)) return;
    auto* box = dynamic_cast<engine::Node*>(sender);
    // Only the name "cbox_bg" selects music; a box with another name counts as the effects switch.
    if (box && box->getName() == "cbox_bg") SoundSwitches::setMusic(on);
    else SoundSwitches::setEffects(on);
}

void ZQSetting::ClosetouchEvent(engine::Ref*, engine::Widget::TouchEventType type) {
    // The click sounds on press, after stopping a copy still playing from an earlier press.
    // Closing waits for Ended, so a cancelled touch leaves the popup open.
    if (type == engine::Widget::TouchEventType::Began) {
        ZQSound::getInstance()->stopEffic(effic_Button);
        ZQSound::getInstance()->playrEffic(effic_Button);
    } else if (type == engine::Widget::TouchEventType::Ended) {
        remove();
    }
}

void ZQSetting::remove() { onClose(this); }
