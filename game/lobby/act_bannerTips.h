#pragma once
#include <string>

#include "engine/scene/Node.h"

// The banner of another player's jackpot: "Congratulate" the winner, the room
// and the amount, with the winner's picture. The table's banner strip slides
// it in and removes it.
class act_bannerTips : public engine::Node {
public:
    static constexpr const char* kLayout = "BannerTips/BannerTips.csb";
    static constexpr const char* kMask = "BannerTips/BannerTips_stencil.png";
    static constexpr const char* kAmountFont = "nub1.fnt";
    static constexpr float kAmountScale = 0.25f;

    static act_bannerTips* create(const std::string& userName, const std::string& headCode, int amount,
                                  const std::string& levelName);
    bool init(const std::string& userName, const std::string& headCode, int amount, const std::string& levelName);

private:
    using engine::Node::init;
};
