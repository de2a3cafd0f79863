#pragma once
#include <functional>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Geometry.h"
#include "engine/widgets/Layout.h"

namespace engine {
class Sprite;
class Widget;
} // namespace engine

// One tile of the adventure map: the level's picture, its play button, the
// chained lock over a level not reached yet and the slots of the cards
// collected in it. unlock() plays the chains' retraction that opens it.
class singleItem : public engine::Layout {
public:
    static constexpr const char* kLayout = "MainSelect/single_game_item.csb";
    static constexpr const char* kSheet = "MainSelect/single_level.plist";
    static constexpr int kChains = 4;
    static constexpr int kCardTag = 1;

    static singleItem* create();
    bool init() override;

    void setLevel(int index, bool locked);
    void setLevel(int index, bool locked, const std::vector<int>& cards);
    void setLevel(int index, bool locked, const rapidjson::Value& cards);
    void setPlayCallBack(std::function<void(engine::Ref*)> callback);

    void unlock();
    void unlockCollect();
    void stopParticle();
    void stopChains();
    void backChains(float dt, engine::Sprite* chain, const engine::Vec2& speed, bool farCorner);

    int getLevelIndex() const { return index_; }
    const std::vector<int>& getCards() const { return cards_; }
    engine::Sprite* getPicture() const { return picture_; }
    engine::Sprite* getSilhouette() const { return silhouette_; }
    engine::Widget* getPlayButton() const { return play_; }
    engine::Node* getLockPanel() const { return lockPanel_; }

protected:
    ~singleItem() override = default;

private:
    engine::Sprite* picture_ = nullptr;     // children of the tile
    engine::Sprite* silhouette_ = nullptr;  // in the lock panel
    engine::Widget* play_ = nullptr;
    engine::Node* layout_ = nullptr;
    engine::Node* lockPanel_ = nullptr;
    int index_ = 0;
    std::vector<int> cards_;
};
