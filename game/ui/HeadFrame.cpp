/*
 * Turns a VIP level and a kind into a picture path and loads that picture only if the file exists;
 * otherwise the frame on show stays.
 */
#include "game/ui/HeadFrame.h"

#include "engine/services/FileUtils.h"

HeadFrame* HeadFrame::create() { return engine::createAutoreleased<HeadFrame>(); }

bool HeadFrame::init() {
    if (!ImageView::init()) return false;
    setCascadeOpacityEnabled(true);
    ignoreContentAdaptWithSize(false);
    return true;
}

// An empty result means no picture. The level goes into the name as written, so "07" and "7" name
// different files, and the digit check keeps path characters out.
std::string HeadFrame::framePicture(const std::string& vipLevel, int kind) {
    if (vipLevel.empty() || vipLevel.size() > 3) return "";
    for (char c : vipLevel)
        if (c < '0' || c > '9') return "";
    if (kind == 0 || kind == 1) return "headframe/vip_frame_R_" + vipLevel + ".png";
    if (kind == 2) return "headframe/vip_frame_" + vipLevel + "_icon.png";
    return "";
}

void HeadFrame::ChangeHeadFrame(const std::string& vipLevel, int kind) {
    const std::string picture = framePicture(vipLevel, kind);
    if (picture.empty() || !engine::FileUtils::instance().fileExists(picture)) return;
    loadTexture(picture, TextureResType::Local);
}
