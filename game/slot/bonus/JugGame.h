#pragma once
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/slot/bonus/JugModel.h"
#include "game/slot/bonus/WheelModel.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class Widget;
} // namespace engine

// The "egypt" bonus: a row of jugs over prizes the server fixed with its list.
// Each tap while picks are left asks for a spin, whose reply bursts the jug on
// the prize the previous reply named; the last tap bursts without a request and
// the game closes. Its destructor ends the table's presentation step, whatever
// closed it.
class JugGame : public ZQShowLayer, public AlertDelegate {
public:
    static constexpr const char* kLayout = "LevelEgypt/jugGame.csb";
    static constexpr const char* kFireTexture = "effect/particle_jugfire.png";
    static constexpr const char* kFire = "effect/particle_jugfire.plist";
    static constexpr int kBusyTag = 101;
    static constexpr int kBusyZ = 5;
    static constexpr int kDialogZ = 5;
    static constexpr float kDropHeight = 500.0f;
    static constexpr float kDrop = 0.8f;
    static constexpr float kShake = 0.9f;       // the reward rises after it
    static constexpr float kRedeal = 1.5f;      // a broken jug leaves the row
    static constexpr float kCloseAfterPrize = 4.0f;

    static JugGame* create(const std::string& bet, const std::string& lines);
    bool init(const std::string& bet, const std::string& lines);

    void onEnter() override;
    void onExit() override;
    void onOK(engine::Ref* dialog) override;

    void link(bool spin);
    void selectJug(engine::Ref* button);
    void ShowBreakJug(engine::Node* jug, const std::string& prize, bool last);
    void recoverJug(engine::Node* jug);
    void Again();
    void setAllBtnEnable(bool enable);
    void setRemain(int n);

    const JugModel& getModel() const { return model_; }
    int getJugCount() const { return static_cast<int>(jugs_.size()); }
    engine::Node* getJug(int i) const { return jugs_.at(static_cast<size_t>(i)); }

protected:
    ~JugGame() override;
    void _Load() override;
    void ActionCallBack() override;

private:
    using ZQShowLayer::init;
    void onReply(WheelModel::Stage stage, engine::HttpResponse* response);
    void showLabels(const JugModel::Labels& labels);
    void showFailure(WheelModel::Failure failure, const rapidjson::Value& reply);
    void reveal(const JugModel::Reveal& r);
    void showDetail(float delay);
    void burn(engine::Node* jug);
    size_t indexOf(const engine::Node* jug) const;  // jugs_.size() when not a jug of the row
    void close();

    std::string bet_, lines_;
    JugModel model_;
    bool requested_ = false;
    bool finished_ = false;  // the last pick is made
    engine::Node* layout_ = nullptr;
    engine::Node* row_ = nullptr;
    engine::Node* detail_ = nullptr;
    engine::Node* remainLabel_ = nullptr;
    engine::Node* sumLabel_ = nullptr;
    engine::Node* winLabel_ = nullptr;
    engine::Node* betLabel_ = nullptr;
    engine::Node* picked_ = nullptr;
    std::vector<engine::Node*> jugs_;          // children of the row holding "btn_get"
    std::vector<engine::Vec2> homes_;          // where each jug stands
    std::vector<float> rewardScales_;          // each "font_reward"'s own scale
};
