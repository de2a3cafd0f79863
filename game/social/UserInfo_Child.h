#pragma once
#include "engine/scene/Node.h"

class UserInfo_Main;

// Base of every page of the player panel. A page is a child of the panel's
// background; the panel outlives it.
class UserInfo_Child : public engine::Node {
public:
    // The panel's grow animation has ended and the page shows.
    virtual void onShowFinish() {}
    UserInfo_Main* getMain() const { return main_; }

protected:
    UserInfo_Main* main_ = nullptr;
};
