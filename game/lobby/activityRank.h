#pragma once
#include <string>

#include <rapidjson/document.h>

#include "engine/widgets/Widget.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class ListView;
} // namespace engine

// The tournaments popup of the room panel: the running tournaments with their
// countdowns (a room picture enters that room), and the player's past prizes,
// each collected once.
class activityRank : public ZQShowLayer, public AlertDelegate {
public:
    static constexpr const char* kLayout = "ActRankinglist/ActRankinglist.csb";
    static constexpr const char* kLiveRow = "ActRankinglist/item.csb";
    static constexpr const char* kPrizeRow = "ActRankinglist/historyAward.csb";
    static constexpr int kLoadingTag = 2;
    static constexpr int kDialogZ = 3;
    static constexpr int kParseDialogZ = 6;

    static activityRank* create();
    bool init() override;

    void link();   // the live list
    void _link();  // the prizes
    void liveShow(engine::Ref* sender, engine::Widget::TouchEventType type);
    void winShow(engine::Ref* sender, engine::Widget::TouchEventType type);
    void toGame(engine::Ref* sender, int level);
    void getRewardMoney(engine::Widget* button, const std::string& selfid);
    void timeUpdate(float dt);

    void onOK(engine::Ref* dialog) override;
    void ondialogClick(engine::Ref* dialog);

    engine::ListView* getLiveList() const { return liveList_; }
    engine::ListView* getPrizeList() const { return prizeList_; }
    engine::Node* getRoot() const { return root_; }

    activityRank();

protected:
    ~activityRank() override;
    void onExit() override;
    void _Load() override {}

private:
    enum class Tab { Live, Prizes };
    void request(Tab tab);
    // The shared first steps of a list reply; true when it is a "0001" envelope.
    bool readList(engine::HttpResponse* response, Tab tab, rapidjson::Document& doc);
    void selectTab(Tab tab);
    void fillLive(const rapidjson::Value& param);
    void fillPrizes(const rapidjson::Value& winList);
    void onClaim(engine::Widget* button, engine::HttpResponse* response);
    void showNoPrize(bool on);
    void unregister();

    engine::Node* root_ = nullptr;
    engine::Node* liveLayer_ = nullptr;
    engine::Node* prizeLayer_ = nullptr;
    engine::ListView* liveList_ = nullptr;
    engine::ListView* prizeList_ = nullptr;
    bool closing_ = false;
};
