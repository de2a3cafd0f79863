#pragma once
// The root scene for the table's effects, with the level (and so the theme)
// chosen by number, and a log of the notifications the effects post, each
// with the virtual time it came at.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "tests/game/slot/SlotTestSupport.h"

class EffectSceneTest : public SlotSceneTest {
protected:
    // The levels of the configuration whose tags the effects branch on.
    static constexpr int kNormal = 1, kVampire = 9, kRoman = 12, kPirates = 13, kGWTW = 14;

    struct Post {
        std::string name;
        double at;
        int value;      // a boxed int or bool, else -1
        size_t sounds;  // effects played before it
    };

    void SetUp() override {
        SlotSceneTest::SetUp();
        // The effects' shared sheet, preloaded with every level.
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile("effect/win_effect.plist");
        runFrames(1);
        observer = engine::Node::create();
        for (const char* name :
             {"N_SLOTFINISHCALLBACK", "N_SLOTPANELFIRE", "N_SLOTUSEREFFECT", "N_SLOTJACKPOTEFFECT", "N_TOFURIT"})
            ZQNotification::add(
                observer.get(),
                [this, name](engine::Ref* o) {
                    int value = -1;
                    if (auto* i = dynamic_cast<engine::BoxedInt*>(o)) value = i->getValue();
                    if (auto* b = dynamic_cast<engine::BoxedBool*>(o)) value = b->getValue() ? 1 : 0;
                    posts.push_back({name, now, value, effectsPlayed().size()});
                },
                name);
        level(kNormal);
    }
    void TearDown() override {
        ZQNotification::removeAll(observer.get());
        SlotSceneTest::TearDown();
    }

    // The level's sounds are loaded as on a join.
    static void level(int n) {
        ZQMData::getInstance()->setCurrentLevels(n, ZQMData::Multi);
        ZQSound::getInstance()->preloadMusic(n, ZQMData::Multi);
    }

    // Frame by frame, keeping the virtual time the posts are stamped with.
    void run(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            now += kFrame;
            runFrames(1);
        }
    }

    std::vector<double> timesOf(const std::string& name) const {
        std::vector<double> out;
        for (const Post& p : posts)
            if (p.name == name) out.push_back(p.at);
        return out;
    }
    std::vector<double> stepEnds() const { return timesOf("N_SLOTFINISHCALLBACK"); }
    // The index of the first post of `name`, or -1.
    int firstIndex(const std::string& name) const {
        for (size_t i = 0; i < posts.size(); ++i)
            if (posts[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // Effect files played so far, in order ("music/effic_29.wav").
    static std::vector<std::string> effectsPlayed() {
        std::vector<std::string> out;
        for (const auto& c : engine::AudioEngine::instance().callsTo("playEffect")) out.push_back(c.file);
        return out;
    }
    static std::string effectFile(int n) { return "music/effic_" + std::to_string(n) + ".wav"; }
    // A layout's timeline length in seconds, 0 without one.
    static double lengthOf(const char* file) {
        engine::RefPtr<engine::Timeline> t(engine::LayoutLoader::loadTimeline(file));
        return t ? t->getDurationInSeconds() : 0;
    }

    engine::RefPtr<engine::Node> observer;
    std::vector<Post> posts;
    double now = 0;
};
