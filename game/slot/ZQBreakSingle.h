#pragma once
#include <string>

#include "engine/scene/Layer.h"
#include "game/ui/AlertDelegate.h"

// The full-screen mega-win announcement of a table. It covers every touch
// below it while shown, removes itself when its form has run and, from its
// destructor, ends the queue step that showed it: exactly once, whether it
// removed itself or went with the table.
class ZQBreakSingle : public engine::Layer, public AlertDelegate {
public:
    static constexpr float kRomanStay = 4.0f;  // after the 1 s zoom

    // The win, the best win so far and the free-spin count are not shown.
    static ZQBreakSingle* create(std::string win, std::string best, int freeCount);
    bool init(const std::string& win, const std::string& best, int freeCount);

    void onOK(engine::Ref* sender) override;
    void remove();

    void onEnter() override;
    void onExit() override;

protected:
    ~ZQBreakSingle() override;

private:
    void showRoman();
    void showLayout(const std::string& file, bool spotLights);
};
