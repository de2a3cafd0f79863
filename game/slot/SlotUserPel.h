#pragma once
#include <functional>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {
class LoadingBar;
class Node;
class Sprite;
class Widget;
} // namespace engine
class HeadFrame;
class NetSprite;
class uiLblRunTo;

// One seat at the table, bound to a seat widget of the table layout: name,
// both balances rolling, head picture with VIP frame and ring, experience,
// a received gift, the daily-chips flip and short effects over the head.
// It draws nothing itself and has no server traffic.
//
// Callbacks that outlive a call (the touch listener, "giftTime", flights on
// the effect layer) retain the seat or capture only values, so releasing the
// seat before its widget leaves nothing dangling.
class SlotUserPel : public engine::Ref {
public:
    using ClickCallback = std::function<void(engine::Ref*)>;
    static constexpr float kGiftSeconds = 180.0f;
    static constexpr const char* kGiftKey = "giftTime";
    static constexpr int kFlipTag = 4;
    static constexpr int kCannonTag = 5;
    static constexpr float kExperienceFrom = 8.0f, kExperienceTo = 94.0f;

    static SlotUserPel* create(engine::Widget* seat, engine::Node* effectLayer);
    // Plays a layout file's timeline once from frame 0 on `node`; its length in
    // seconds (0 without one). The seat and table effects time themselves by it.
    static float playTimelineOnce(engine::Node* node, const std::string& file);
    bool init(engine::Node* seat, engine::Node* effectLayer);

    void setMoney(int amount, int speed, int limit);
    void setSum(int amount, int speed, int limit);
    void setNickName(const std::string& name);
    void setExperience(float total, float current);
    // The bar's percent for an experience (8 to 94 when total > 0, else 0).
    static float experiencePercent(float total, float current);
    void setHeadCode(std::string code);
    void setHeadFrame(const std::string& vipLevel);
    void setUserCode(const std::string& code) { userCode_ = code; }
    const std::string& getUserCode() const { return userCode_; }
    void setFriend(bool on) { friend_ = on; }
    bool isFriend() const { return friend_; }
    void setDailyChips(int chips) { dailyChips_ = chips; }
    int getDailyChips() const { return dailyChips_; }
    bool isOccupied() const { return occupied_; }
    // The chips the seat shows or rolls to.
    int getMoney() const;

    engine::Widget* getTarget() const { return seat_; }
    void setTarget(engine::Widget* seat) { seat_ = seat; }
    engine::Node* getParent() const;
    engine::Node* getHeadframe() const;
    engine::Vec2 getPosition() const;
    engine::Vec2 getAnchorPoint() const;
    engine::Size getContentSize() const;
    engine::Node* getMoneylbl() const { return money_; }
    engine::Node* getLblCoins() const { return money_; }
    engine::Node* getEffectLayer() const { return effectLayer_; }
    // The seat widget's centre in the effect layer's parent space and in world space.
    engine::Vec2 getCentreInWorld() const;

    void userInto();
    void clear();
    void setClickCallBack(ClickCallback callback) { click_ = std::move(callback); }

    void showVIPeffect();
    void showPropEffect(int propType);
    void showLevelUpEffect();
    void showBonusEffect();
    void showFreeEffect();
    void showBigWinEffect();
    void showGetjackpot(const std::string& amount, engine::Node* jackpotLabel);
    void ShowCannon(int kind);
    void showDailyChips(bool show);
    void getReward(const std::string& amount, int kind);
    void addEffect(const std::string& amount, int kind) { getReward(amount, kind); }
    void setGift(engine::Node* gift);
    engine::Node* getGift() const { return gift_.get(); }

    // The player's own seat (its code is the player's).
    bool isOwn() const;
    const engine::Color3B& getColour() const { return colour_; }
    NetSprite* getHeadPicture() const { return head_; }
    const std::string& getNickName() const { return nickname_; }
    HeadFrame* getVipFrame() const { return vipFrame_; }

    SlotUserPel();

protected:
    ~SlotUserPel() override;

private:
    void initUser();
    void roll(engine::RefPtr<uiLblRunTo>& roller, engine::Node* label, int amount, int speed, int limit);
    // The layout over the head area, removed after its timeline; null when missing.
    engine::Node* playOverHead(const char* file, bool skipInBackground);
    static void fireCannons(engine::Node* panel, const std::string& file, bool reset);
    void pickColour();

    engine::Widget* seat_ = nullptr;  // not retained: the layout owns it
    engine::RefPtr<uiLblRunTo> moneyRoller_;
    engine::RefPtr<uiLblRunTo> secondRoller_;
    engine::Node* money_ = nullptr;
    engine::Node* second_ = nullptr;
    engine::Node* moneyIcon_ = nullptr;
    engine::Node* secondIcon_ = nullptr;
    engine::Node* wait_ = nullptr;
    engine::Node* name_ = nullptr;
    engine::Node* experienceBg_ = nullptr;
    engine::LoadingBar* experience_ = nullptr;
    HeadFrame* vipFrame_ = nullptr;
    NetSprite* head_ = nullptr;
    engine::Node* headArea_ = nullptr;
    engine::Node* infoBg_ = nullptr;
    std::string userCode_;
    bool friend_ = false;
    bool occupied_ = false;
    bool hasHeadArea_ = false;
    engine::Color3B colour_;
    engine::RefPtr<engine::Node> gift_;
    ClickCallback click_;
    engine::Sprite* ring_ = nullptr;
    engine::Node* effectLayer_ = nullptr;
    int dailyChips_ = 0;
    std::string nickname_;
    engine::Node* nameHolder_ = nullptr;
};
