#pragma once
#include "engine/scene/Layer.h"
#include "game/ui/RQPageView.h"

namespace engine {
class Scene;
class Sprite;
}

// A two-page advertisement carousel: the shop's page and a room's page, with
// two dots marking the page shown. Nothing in the game opens it.
class adPageView : public engine::Layer, public RQPageViewDelegate {
public:
    static constexpr float kViewHeight = 655;
    static constexpr float kPageWidth = 755;
    static constexpr float kTapSquare = 100;  // a tap ends inside this square around its start
    static constexpr int kRoomLevel = 10;
    static constexpr float kFarScale = 0.8f;  // a page a whole page width off the centre

    static adPageView* create();
    // A scene holding the carousel.
    static engine::Scene* createScene();
    bool init() override;

    engine::Size sizeForPerPage() override { return {kPageWidth, kViewHeight}; }
    void pageViewDidScroll(RQPageView* view) override;

    RQPageView* getPageView() const { return view_; }
    engine::Sprite* getDot(int index) const { return index >= 0 && index < 2 ? dots_[index] : nullptr; }

private:
    void onTouch(engine::Ref* sender, int type);
    void open(int page);
    void showDots(int page);
    void scalePages();

    RQPageView* view_ = nullptr;  // a child
    engine::Sprite* dots_[2] = {nullptr, nullptr};
};
