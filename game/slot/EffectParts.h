#pragma once
#include <functional>
#include <string>

namespace engine {
class Node;
class Sprite;
class Timeline;
} // namespace engine

// Pieces the table's win and mega-win effects share. Each one that finds its
// layout, frame or animation missing skips only its own picture.
class EffectParts {
public:
    static constexpr const char* kSpotLayer = "LevelGWTW/SpotLayer.csb";
    static constexpr const char* kFlowerFrame = "roman_bigwin_flower_0.png";
    static constexpr const char* kFlowerAnimation = "roman_big_flower";

    // The current level's theme tag.
    static std::string currentTheme();

    // A layout playing its own timeline once from frame 0. `length` becomes
    // the timeline's frames x its frame interval, 0 when the layout or its
    // timeline did not load. Null when the layout is missing.
    static engine::Node* playOnce(const std::string& file, float& length, engine::Timeline** timeline = nullptr);

    // "bg_effect" under `layout` (breadth first) loops the spot-light timeline.
    static void runSpotLights(engine::Node* layout);

    // A flower sprite hanging from the window's top centre, scaled to the
    // window's width, with a second one hanging from its bottom centre; both
    // loop the flower animation. Null without the first frame.
    static engine::Sprite* romanFlowers();

    // Runs `then` on `node` after `seconds`, as an action of that node (so it
    // goes when the node stops or goes).
    static void after(engine::Node* node, float seconds, std::function<void()> then);
};
