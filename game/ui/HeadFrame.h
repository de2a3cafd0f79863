#pragma once
#include <string>

#include "engine/widgets/ImageView.h"

// The VIP frame around a player's picture. Keeps the size its owner gives it.
class HeadFrame : public engine::ImageView {
public:
    static HeadFrame* create();
    bool init() override;

    // kind 0 or 1: "headframe/vip_frame_R_<level>.png"; kind 2:
    // "headframe/vip_frame_<level>_icon.png"; other kinds nothing. A level that
    // is not 1 to 3 decimal digits, or has no artwork, keeps the frame shown.
    void ChangeHeadFrame(const std::string& vipLevel, int kind);
    static std::string framePicture(const std::string& vipLevel, int kind);

protected:
    ~HeadFrame() override = default;
};
