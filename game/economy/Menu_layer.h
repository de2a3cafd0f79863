#pragma once
#include "engine/widgets/CheckBox.h"
#include "game/ui/ZQShowLayer.h"

// The level's drop-down menu: back to the lobby ("N_TOCUSTOMS"), help
// ("N_TOHELP"), settings ("N_TOSETTING", after the menu is gone), close, and
// the music and effect switches. Its file is the level's "Menu"; init fails
// when it does not load, so the table adds nothing.
class Menu_layer : public ZQShowLayer {
public:
    Menu_layer();
    bool init() override;
    void onEnter() override;

    void menu_exit_callback(engine::Ref* sender);
    void menu_help_callback(engine::Ref* sender);
    void menu_setting_callback(engine::Ref* sender);
    void OpenNCloseBGM(engine::Ref* sender, engine::CheckBox::EventType type);
    void OpenNCloseEffect(engine::Ref* sender, engine::CheckBox::EventType type);

protected:
    ~Menu_layer() override = default;
};
