#pragma once
#include <functional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "game/framework/net/wsDelegate.h"
#include "game/social/GiftOffers.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class ListView;
class Widget;
} // namespace engine

// The gift shop: the signed-in player gives another player chips or a
// featured gift. Inside a level the gift goes over the room socket and a lost
// answer gives up after SocialRequests::kAnswerWait; in the lobby it is a
// signed post. A confirmed gift posts its text as "N_GIVETOUSER" when the
// shop leaves the stage.
class chip_shop : public ZQShowLayer, public AlertDelegate, public wsDelegate {
public:
    static constexpr const char* kLayout = "quorvel/Chip_shop.ExportJson";
    static constexpr const char* kRowLayout = "quorvel/Chip_shop_row.ExportJson";
    static constexpr const char* kFrames = "quorvel/gift_shop_frames.plist";
    static constexpr int kLoadingTag = 1;
    static constexpr int kDialogZ = 5;
    static constexpr int kSwingTag = 1;
    static constexpr const char* kStarKey = "starAction";

    static chip_shop* create();
    bool init() override;

    void setjsonData(const rapidjson::Value& record);
    void setRoomCode(const std::string& code) { roomCode_ = code; }
    void addRefreshChips(std::function<void(const std::string&)> callback) { refreshChips_ = std::move(callback); }

    void setRowData(engine::Widget* row, const GiftOffers::Offer& offer);
    void buyCallback(engine::Ref* sender);
    void buygiftCallback(engine::Ref* sender);
    void selectCallBack(engine::Ref* sender);
    // 0 the featured tab, 1 the chips tab.
    void ChangeLayer(int kind);
    void menuCallback(engine::Ref* sender);

    void onWSMessage(const std::string& type, rapidjson::Document& document) override;
    void onHttpRequestCompleted(engine::HttpResponse* response);
    void onOK(engine::Ref* dialog) override;
    void onClose(engine::Ref* sender);
    void Returnclose();
    // One pass of the star swing; the next pass is scheduled from it.
    void starAction(float dt);
    // Starts one swing of `node`; its length, 0 when the node already swings.
    float swingAction(engine::Node* node);

    engine::ListView* getChipsList() const { return chips_; }
    engine::ListView* getFeaturedList() const { return featured_; }
    engine::Node* getLayout() const { return layout_; }
    const std::string& getSeeUserCode() const { return seeUserCode_; }
    bool isGiving() const { return giving_; }
    // The delay the last star pass scheduled the next one with.
    float getNextStarPass() const { return nextStarPass_; }

    chip_shop();

protected:
    ~chip_shop() override;
    void ActionCallBack() override;
    void onEnter() override;
    void onExit() override;

private:
    using ZQShowLayer::init;
    void give(engine::Ref* sender, bool chips);
    void gifted();
    void leaveRegistries();
    bool inLevel() const;

    engine::Node* layout_ = nullptr;
    engine::ListView* chips_ = nullptr;
    engine::ListView* featured_ = nullptr;
    engine::Widget* chipsTab_ = nullptr;
    engine::Widget* featuredTab_ = nullptr;
    engine::Node* gift_ = nullptr;
    engine::Node* star_ = nullptr;
    engine::Node* moneyLabel_ = nullptr;
    engine::Node* chipLabel_ = nullptr;
    std::vector<GiftOffers::Offer> offers_;  // by the buy buttons' index
    std::string seeUserCode_;
    std::string roomCode_;
    std::string giftText_;
    std::function<void(const std::string&)> refreshChips_;
    bool gifted_ = false;
    bool giving_ = false;
    bool level_ = false;
    float nextStarPass_ = 0;
};
