#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

// What the joining screen preloads: the items every level shares
// ("GameConfig/Common.json", replaceable by the hot update) and the level's
// own "loadlist", and how leaving a level releases them again.
struct PreloadItem {
    enum Kind { Texture = 0, Sheet = 1, Animation = 2 };
    int type = 0;           // Kind; any other value loads nothing
    std::string path;       // kinds 0 and 1
    std::string name;       // kind 2: the animation cache key
    std::string formatStr;  // kind 2: frame-name pattern
    int begin = 0;          // kind 2: first frame number
    int end = 0;            // kind 2: frame number that ends the run (not included)
    double delay = 0;       // kind 2: seconds per frame
};

// A frame-name pattern checked once: text, one integer conversion ("%d" with
// optional flags and width), text; "%%" stands for "%".
class FrameNamePattern {
public:
    // False (and nothing usable) for any other pattern: no conversion, two, or
    // one that is not an integer ("%s", "%d%d", "frame.png", "%5.2f").
    bool parse(const std::string& pattern);
    std::string name(int number) const;

private:
    std::string prefix_, suffix_, conversion_;
};

class LevelPreload {
public:
    static constexpr const char* kCommonFile = "GameConfig/Common.json";
    // Frames one animation item may look up.
    static constexpr int kMaxFrames = 1000;

    // Items of a "GameConfig/Common.json" text, in member order: "img" (path ->
    // kind), then "ani" (name -> {FormatStr, BagenIndex, EndIndex, delay}).
    // False (with `error` set) when the text does not parse as a JSON object.
    static bool parseCommon(const std::string& text, std::vector<PreloadItem>& out, std::string& error);
    // The common items of the shipped file; a parse error is logged as
    // "GameConfig/Common.json ParseError:<error>" and gives false.
    static bool readCommon(std::vector<PreloadItem>& out);
    // One kind 0 or 1 item per member of a level's "loadlist" or "datalist".
    static void appendList(const rapidjson::Value& list, std::vector<PreloadItem>& out);

    // Loads one item into the texture, sprite-frame or animation cache. A bad
    // pattern loads nothing and logs one line; a run longer than kMaxFrames is
    // cut to kMaxFrames; an animation with no frame found is not added.
    static void load(const PreloadItem& item);
    // Removes what `load` added.
    static void unload(const PreloadItem& item);
};
