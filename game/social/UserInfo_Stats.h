/*
 * Declares a panel page that init() builds from its layout and that setSlotData() fills afterwards
 * with four ready-made strings.
 */
#pragma once
#include <string>

#include "game/social/UserInfo_Child.h"

// The shown player's slot statistics; "btn_view" opens the card collection.
class UserInfo_Stats : public UserInfo_Child {
public:
    static constexpr const char* kLayout = "csUserInfo/csUserInfo_Stats.csb";

    static UserInfo_Stats* create(UserInfo_Main* main);
    virtual bool init(UserInfo_Main* main);
    void setSlotData(const std::string& totalSpins, const std::string& spinsWon, const std::string& totalWinnings,
                     const std::string& biggestWin);
    void showPokedex(engine::Ref* sender);

    UserInfo_Stats() = default;

private:
    using engine::Node::init;
    // Null until init() loads it; setSlotData() writes into it, and this class never releases it.
    engine::Node* layout_ = nullptr;
};
