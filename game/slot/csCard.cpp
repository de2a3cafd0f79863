/*
 * Builds a slot symbol from a layout file and plays that layout's timeline as its win animation.
 * Both create() forms go through init(), which loads the layout as a centred child and holds its
 * timeline at frame 0 until bagenAni() starts it; endAni() puts it back there. Files that could
 * not be loaded are remembered across all cards, so each is tried and logged once until a reset
 * clears the list.
 */
#include "game/slot/csCard.h"

#include <cstdio>
#include <set>

#include "engine/actions/Actions.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/LayoutLoader.h"

namespace {
std::set<std::string>& missingFiles() {
    static std::set<std::string> files;
    return files;
}
// After a reset a layout that was missing before is looked for again.
engine::ResetHook resetMissing(50, [](const engine::EnginePaths&) { missingFiles().clear(); });
} // namespace

std::string csCard::layoutFile(const std::string& folder, int code, int cardLevel) {
    char buf[160];
    // For folder "A" and code 12, level 0 gives A/Card/Card_12.csb and level 2 gives
    // A/Card/Card_12_2.csb.
    if (cardLevel < 1) std::snprintf(buf, sizeof buf, "%s/Card/Card_%d.csb", folder.c_str(), code);
    else std::snprintf(buf, sizeof buf, "%s/Card/Card_%d_%d.csb", folder.c_str(), code, cardLevel);
    return buf;
}

csCard* csCard::create(const std::string& folder, int code, int cardLevel) {
    auto* card = new csCard();
    // A missing layout still counts as success here; init() fails only when the base class does.
    if (card->init(layoutFile(folder, code, cardLevel), true)) {
        card->autorelease();
        return card;
    }
    delete card;
    return nullptr;
}

csCard* csCard::create(const std::string& layoutFile) {
    auto* card = new csCard();
    if (card->init(layoutFile, false)) {
        card->autorelease();
        return card;
    }
    delete card;
    return nullptr;
}

bool csCard::init(const std::string& file, bool withTimeline) {
    if (!CardParent::init()) return false;
    file_ = file;
    setAnchorPoint({0.5f, 0.5f});
    if (missingFiles().count(file)) return true;
    if (!engine::FileUtils::instance().fileExists(file)) {
        missingFiles().insert(file);
        engine::log("symbol: no layout %s, the cell stays empty", file.c_str());
        return true;
    }
    engine::Node* layout = engine::LayoutLoader::loadNode(file);
    if (!layout) {
        missingFiles().insert(file);
        return true;
    }
    layout->setName("csCardNode");
    layout->setAnchorPoint({0.5f, 0.5f});
    setContentSize(layout->getContentSize());
    layout->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(layout);
    layout_ = layout;
    engine::Timeline* timeline = engine::LayoutLoader::loadTimeline(file);
    // Cards made by code keep even a timeline of zero length; cards made from a file name keep one
    // only if it has frames to play.
    if (timeline && (withTimeline || timeline->getDuration() > 0)) {
        timeline_ = timeline;
        layout->runAction(timeline);
        timeline->gotoFrameAndPause(0);
    }
    return true;
}

void csCard::bagenAni(const std::function<void()>&) {}

float csCard::bagenAni() {
    if (!timeline_) return 0;
    timeline_->gotoFrameAndPlay(0, false);
    // Duration in frames times seconds per frame gives the play time: 30 frames at 0.1 s last 3 s.
    return timeline_->getDuration() * timeline_->getFrameInterval();
}

void csCard::endAni() {
    if (timeline_) {
        timeline_->pause();
        timeline_->gotoFrameAndPause(0);
    }
    stopActionByTag(1);
}
