#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Geometry.h"
#include "engine/scene/Layer.h"
#include "game/ui/AlertDelegate.h"

namespace engine {
class Button;
class HttpResponse;
class ScrollView;
class Widget;
} // namespace engine

// The older daily sign-in: one panel per day of "SignIn.asp", seven to a row.
// Today's button pulses inside two circling emitters until its prize is taken;
// a take that the server pays counts the prize up and flies it to the lobby's
// chip counter. Whenever it leaves the stage it runs its leave callback (its
// opener shows its own list again) and cancels its requests.
class everyDay : public engine::Layer, public AlertDelegate {
public:
    static constexpr const char* kLayout = "quorvel/EveryDay.ExportJson";
    static constexpr const char* kPage = "SignIn.asp";
    static constexpr const char* kLoadTag = "everyday_load";
    static constexpr const char* kTakeTag = "everyday_getreward";
    static constexpr const char* kSun = "effect/everyday_sun.plist";
    static constexpr const char* kGalaxy = "effect/everyday_galaxy.plist";
    static constexpr const char* kDayName = "everyday_day";  // each cloned day panel
    static constexpr int kPerRow = 7, kPulseTag = 7, kDialogZ = 10, kEffectsZ = 10;
    static constexpr float kSideSeconds = 0.5f;

    static everyDay* create(int parentType);
    virtual bool init(int parentType);

    void setLeaveCallback(std::function<void()> callback) { leave_ = std::move(callback); }

    void onLoadCompleted(engine::HttpResponse* response);
    void onTakeCompleted(engine::HttpResponse* response);
    void takeToday(engine::Ref* sender);
    void closeTouch(engine::Ref* sender);
    void onOK(engine::Ref* dialog) override;

    int getParentType() const { return parentType_; }
    int getToday() const { return today_; }
    bool isTaken() const { return taken_; }
    const std::string& getTodayPrize() const { return prize_; }
    const std::string& getTodayPrizeType() const { return prizeType_; }
    engine::ScrollView* getScroll() const { return scroll_; }
    // The day panels in reply order.
    const std::vector<engine::Widget*>& getDays() const { return days_; }
    engine::Button* getTodayButton() const { return todayButton_; }
    // Where the counted prize ended its flight, in world space, once it has.
    const std::optional<engine::Vec2>& getLanding() const { return landing_; }

protected:
    ~everyDay() override;
    void onEnter() override;
    void onExit() override;

private:
    using engine::Layer::init;
    void post(const char* access, const char* tag, void (everyDay::*handler)(engine::HttpResponse*));
    void build(const rapidjson::Value& element);
    void startEmitters(engine::Node* button);
    void showDialog(const std::string& text, bool closeOnOk);
    void countUp(int amount);

    int parentType_ = 0;
    engine::Node* layout_ = nullptr;           // a child
    engine::Widget* template_ = nullptr;       // "pel_default", inside the layout
    engine::ScrollView* scroll_ = nullptr;     // "ScrView"
    engine::Button* todayButton_ = nullptr;
    std::vector<engine::Widget*> days_;        // children of the scroll view
    bool requested_ = false;
    bool taken_ = false;
    int today_ = 0;
    std::string prize_;
    std::string prizeType_;
    std::optional<engine::Vec2> landing_;
    std::function<void()> leave_;
};
