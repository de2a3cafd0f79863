#pragma once
#include "engine/widgets/CheckBox.h"
#include "game/ui/ZQShowLayer.h"

// The settings popup: the music and effect switches and a close button. Its
// file is the current level's "settingbuild" ("Main" element 0 in the lobby);
// create gives null when it does not load.
class ZQSetting : public ZQShowLayer {
public:
    static ZQSetting* create(bool fromLobby);
    virtual bool init(bool fromLobby);

    void SetTouchEvent(engine::Ref* sender, engine::CheckBox::EventType type);
    void ClosetouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void remove();

    bool isFromLobby() const { return fromLobby_; }
    engine::Node* getLayout() const { return layout_; }

protected:
    ZQSetting();
    ~ZQSetting() override = default;

private:
    using ZQShowLayer::init;
    bool fromLobby_ = false;
    engine::Node* layout_ = nullptr;  // a child
};

// The two stored switches, as both popups change them.
namespace SoundSwitches {
// Music on or off, stored, then the current level's track starts or stops.
void setMusic(bool on);
void setEffects(bool on);
// A switch found by name under `root`, touchable and starting as `on`; null
// when the file has none.
engine::CheckBox* box(engine::Node* root, const char* name, bool on);
// Select and unselect are the only events that switch; `on` tells which.
bool switched(engine::CheckBox::EventType type, bool& on);
} // namespace SoundSwitches
