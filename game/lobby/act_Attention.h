#pragma once
#include "engine/scene/Node.h"

// The follow prompt, one step of the table's queue: it invites the player to
// follow the game's social page and tells the server, once, whether the player
// followed now or chose later (the button, or 8 s without an answer). Its
// going lets the queue go on.
class act_Attention : public engine::Node {
public:
    static constexpr const char* kLayout = "Attention/Attention.csb";
    static constexpr const char* kMessage = "effects_FBfollow";
    static constexpr int kLater = 6;
    static constexpr int kFollow = 7;
    static constexpr float kWait = 8.0f;
    static constexpr int kWaitTag = 1;
    static constexpr int kShownEvent = 29, kFollowEvent = 30, kLaterEvent = 31;

    static act_Attention* create();
    bool init() override;

    void later();
    void follow();

protected:
    ~act_Attention() override;

private:
    void answer(int prizeNumber);
    bool answered_ = false;
};
