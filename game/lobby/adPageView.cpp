/*
 * Shows two advertisement pictures in a page view with a dot for each. init builds the view and
 * hooks it up three ways: touches go to onTouch, scrolling events rescale the pages, and the page
 * view's delegate call moves the lit dot. A tap is told from a swipe by how far the finger
 * travelled, and open then acts on the page current at that moment.
 */
#include "game/lobby/adPageView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/BoxedString.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"

namespace {
const char* const kPages[2] = {"Announce_10.png", "Announce_11.png"};
constexpr const char* kDotOn = "dian1.png";
constexpr const char* kDotOff = "dian2.png";
constexpr float kDotY = 30, kDotGap = 40;
} // namespace

adPageView* adPageView::create() { return engine::createAutoreleased<adPageView>(); }

engine::Scene* adPageView::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (adPageView* layer = create()) scene->addChild(layer);
    return scene;
}

bool adPageView::init() {
    if (!Layer::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    view_ = RQPageView::create(engine::Size(visible.width, kViewHeight), this);
    if (!view_) return false;
    for (const char* file : kPages)
        if (engine::Sprite* page = engine::Sprite::create(file)) view_->addPage(page);
    view_->setPosition(0, 0);
    view_->addTouchEventListener(
        [this](engine::Ref* sender, engine::Widget::TouchEventType type) { onTouch(sender, static_cast<int>(type)); });
    view_->addEventListener([this](engine::Ref*, engine::ScrollView::EventType type) {
        if (type == engine::ScrollView::EventType::Scrolling) scalePages();
    });
    addChild(view_);
    for (int i = 0; i < 2; ++i) {
        dots_[i] = engine::Sprite::create(kDotOff);
        if (!dots_[i]) continue;
        // Spreads the dots around the middle: with a gap of 40, dot 0 sits 20 left of the centre
        // and dot 1 sits 20 right.
        dots_[i]->setPosition(visible.width / 2 + (static_cast<float>(i) - 0.5f) * kDotGap, kDotY);
        addChild(dots_[i], 1);
    }
    showDots(0);
    return true;
}

void adPageView::onTouch(engine::Ref*, int type) {
    if (type != static_cast<int>(engine::Widget::TouchEventType::Ended)) return;
    const engine::Vec2 d = view_->getTouchEndPosition() - view_->getTouchBeganPosition();
    // Half the square is 50, so a finger that drifts 49 still taps, while 50 on either axis counts
    // as a swipe.
    if (std::fabs(d.x) >= kTapSquare / 2 || std::fabs(d.y) >= kTapSquare / 2) return;
    open(view_->getCurrentPage());
}

void adPageView::open(int page) {
    // Keeps the layer alive to the end of the call, should the notification or the room switch
    // release it.
    engine::RefPtr<adPageView> hold(this);
    if (page == 0) {
        ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_sale"));
    } else if (page == 1) {
        if (GameScene* root = GameScene::getInstance()) root->swithToGameLoad(kRoomLevel, "-1", ZQMData::Multi);
    }
}

void adPageView::pageViewDidScroll(RQPageView* view) {
    showDots(view->getCurrentPage());
    scalePages();
}

void adPageView::showDots(int page) {
    for (int i = 0; i < 2; ++i) {
        if (!dots_[i]) continue;
        dots_[i]->setTexture(i == page ? kDotOn : kDotOff);
    }
}

void adPageView::scalePages() {
    const float centre = view_->getContentSize().width / 2;
    // Page positions are relative to the inner container, which moves while scrolling, so its x
    // turns them into places within the view.
    const float offset = view_->getInnerContainerPosition().x;
    for (int i = 0; i < view_->getPageCount(); ++i) {
        engine::Node* page = view_->getPageAtIndex(i);
        const float distance = std::fabs(page->getPositionX() + offset - centre);
        // Scale falls linearly with distance and stops at one page width: 1.0 at the centre, 0.9
        // at 377.5, and 0.8 from 755 outwards.
        page->setScale(1.0f - (1.0f - kFarScale) * std::min(1.0f, distance / kPageWidth));
    }
}
