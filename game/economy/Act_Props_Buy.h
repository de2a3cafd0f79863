#pragma once
#include <string>

#include <rapidjson/document.h>

#include "engine/scene/Layer.h"

// The offer a spin's "AdPropList" carries, read with the house reader.
struct AdPropOffer {
    int adProp = -1;
    int goldMoney = 0;
    int huaFeiNum = 0;
    int vipIntegral = 0;
    std::string money;
    std::string payCode;

    static AdPropOffer read(const rapidjson::Value& adPropList);
    std::string layoutFile() const;     // "GProps/GProps_buy_<adProp>.csb"
    std::string needText() const;       // "$4.99"
    std::string ptsText() const;        // "2,500 pts."
    std::string coinsText() const;      // "10"
    std::string chipsText() const;      // "1,234,567"
    std::string payExtra() const;       // "&AdProp=5"
};

// The timed prop offer of the table's queue ("TypePropsBuyTip"): closes by
// itself after 10 s unless the player touches select or buy; bought through
// GameScene::GamePay (kind 2). However it goes, it tells the server to switch
// the prop on when the select mark is shown ("SetOpenProp") and posts one
// "N_SLOTFINISHCALLBACK", so the queue goes on.
class Act_Props_Buy : public engine::Layer {
public:
    static constexpr int kAutoCloseTag = 10;
    static constexpr float kAutoClose = 10.0f;
    static constexpr int kTag = 135;
    static constexpr int kZ = 8;

    // Null when the offered type has no layout.
    static Act_Props_Buy* create(const rapidjson::Value& adPropList);

    void buyNow(engine::Ref* sender);
    void onClose(engine::Ref* sender);
    void ignoreSelect(engine::Ref* sender);
    void MSG_PAYFINISH(engine::Ref* body);

    const AdPropOffer& getOffer() const { return offer_; }
    engine::Node* getSelectMark() const { return select_; }
    engine::Node* getLayout() const { return layout_; }
    bool isBought() const { return bought_; }

protected:
    ~Act_Props_Buy() override;

private:
    bool init(const rapidjson::Value& adPropList);
    using engine::Layer::init;

    AdPropOffer offer_;
    engine::Node* layout_ = nullptr;  // a child
    engine::Node* select_ = nullptr;  // under the layout
    bool built_ = false;
    bool bought_ = false;
};
