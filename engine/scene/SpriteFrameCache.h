#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

// Sprite frames by name, most of them from sheets: a property-list file next
// to its picture. The sheet format (all numbers are integers, in pixels, from
// the picture's top-left corner):
//
//   <dict>
//     <key>texture</key><string>cards.png</string>      (beside the plist; default: the
//                                                         plist's name with ".png")
//     <key>frames</key>
//     <dict>
//       <key>card_1.png</key>
//       <dict>
//         <key>x</key><integer>0</integer>  <key>y</key><integer>0</integer>
//         <key>w</key><integer>64</integer> <key>h</key><integer>64</integer>
//         optional: <key>rotated</key><true/>, offsetX, offsetY, sourceW, sourceH
//       </dict>
//     </dict>
//   </dict>
//
// A frame name belongs to the sheet that added it last.
class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // Adds the frames of a sheet. Adding a sheet again first drops the frames it
    // added before, so its current content replaces them. False and one log line
    // when the plist or its picture cannot be read (nothing is added then).
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool isSheetLoaded(const std::string& plist) const;
    // Drops the frames a sheet added (not those another sheet took over since).
    void removeSpriteFramesFromFile(const std::string& plist);

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when absent (no log: callers probe for frames).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeAll();
    size_t getFrameCount() const { return frames_.size(); }

private:
    struct Named {
        RefPtr<SpriteFrame> frame;
        std::string sheet;  // "" for frames added one by one
    };
    std::unordered_map<std::string, Named> frames_;
    std::unordered_map<std::string, std::vector<std::string>> sheets_;  // sheet key -> frame names
};

} // namespace engine
