/*
 * Reads the common preload table into a list of items and loads or unloads them one by one in the
 * engine's caches. parseCommon lists the images before the animations, and that order matters:
 * load builds an animation from frames already in the sprite-frame cache, so the sheets must be
 * loaded first. Animation frames are named through FrameNamePattern, which accepts one checked
 * integer conversion, so text from the table does not reach snprintf unexamined.
 */
#include "game/slot/LevelPreload.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>


#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"

namespace {
bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '0' || c == '#'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

// Splits a pattern into the text before its number, the conversion and the text after it:
// "fish_%02d.png" becomes "fish_", "%02d" and ".png", and name(7) gives "fish_07.png". The members
// are cleared first and filled on success alone, so after a failed parse name returns an empty
// string.
bool FrameNamePattern::parse(const std::string& pattern) {
    prefix_.clear();
    suffix_.clear();
    conversion_.clear();
    std::string prefix, suffix, conversion;
    bool found = false;
    std::string* text = &prefix;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            *text += pattern[i];
            continue;
        }
        // A doubled percent is a literal one. It is stored single, because prefix and suffix are
        // joined as plain text and do not pass through snprintf.
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            *text += '%';
            ++i;
            continue;
        }
        if (found) return false;  // a second conversion
        size_t j = i + 1;
        while (j < pattern.size() && isFlag(pattern[j])) ++j;
        // A leading zero counts as a flag, so the width of "%03d" is just the 3.
        size_t widthStart = j;
        while (j < pattern.size() && isDigit(pattern[j])) ++j;
        // A width of up to three digits keeps every name short.
        if (j - widthStart > 3 || j >= pattern.size() || pattern[j] != 'd') return false;
        conversion = pattern.substr(i, j - i) + "d";
        found = true;
        // From here on, literal text is collected in the suffix.
        text = &suffix;
        // Leaves i on the 'd', which the loop's own step then passes.
        i = j;
    }
    if (!found) return false;
    prefix_ = std::move(prefix);
    suffix_ = std::move(suffix);
    conversion_ = std::move(conversion);
    return true;
}

std::string FrameNamePattern::name(int number) const {
    if (conversion_.empty()) return "";
    // The widest accepted width is 999, so the number and its terminator fit in 1024 characters.
    char digits[1024];
    // The conversion was rebuilt from checked flags and width, never taken as given.
    std::snprintf(digits, sizeof digits, conversion_.c_str(), number);
    return prefix_ + digits + suffix_;
}

// Appends to `out` without clearing it. On text that does not parse or is not an object it returns
// false with `error` set, leaving `out` as it was.
bool LevelPreload::parseCommon(const std::string& text, std::vector<PreloadItem>& out, std::string& error) {
    rapidjson::Document doc;
    if (!engine::parseJson(doc, "level table", text, engine::kMaxJsonFileBytes, engine::JsonSyntax::Standard, &error))
        return false;
    if (!doc.IsObject()) {
        error = "not an object";
        return false;
    }
    appendList(ReplyRead::getObject(doc, "img"), out);
    const rapidjson::Value& ani = ReplyRead::getObject(doc, "ani");
    for (auto it = ani.MemberBegin(); it != ani.MemberEnd(); ++it) {
        PreloadItem item;
        item.type = PreloadItem::Animation;
        item.name.assign(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& v = it->value;
        // An entry that is not an object is still listed, with no pattern; load then logs it by
        // name and skips it.
        if (v.IsObject()) {
            item.formatStr = ReplyRead::getText(v, "FormatStr");
            item.begin = ReplyRead::getInt(v, "BagenIndex");
            item.end = ReplyRead::getInt(v, "EndIndex");
            const rapidjson::Value* delay = ReplyRead::find(v, "delay");
            // A missing or non-numeric delay counts as 0.
            item.delay = delay && delay->IsNumber() ? delay->GetDouble() : 0.0;
        }
        out.push_back(std::move(item));
    }
    return true;
}

bool LevelPreload::readCommon(std::vector<PreloadItem>& out) {
    std::string error;
    if (parseCommon(SlotFunction::readByFile(kCommonFile), out, error)) return true;
    engine::log("GameConfig/Common.json ParseError:%s", error.c_str());
    return false;
}

// In this list the member's name is the path and its value the item type. Something other than an
// object adds nothing.
void LevelPreload::appendList(const rapidjson::Value& list, std::vector<PreloadItem>& out) {
    if (!list.IsObject()) return;
    for (auto it = list.MemberBegin(); it != list.MemberEnd(); ++it) {
        PreloadItem item;
        item.path.assign(it->name.GetString(), it->name.GetStringLength());
        item.type = ReplyRead::asInt(&it->value, 0);
        out.push_back(std::move(item));
    }
}

void LevelPreload::load(const PreloadItem& item) {
    switch (item.type) {
    case PreloadItem::Sheet: engine::SpriteFrameCache::instance().addSpriteFramesWithFile(item.path); return;
    case PreloadItem::Texture: engine::TextureCache::instance().addImage(item.path); return;
    case PreloadItem::Animation: break;
    // Types come straight from the table, so an unknown number is ignored here and in unload.
    default: return;
    }
    FrameNamePattern pattern;
    if (!pattern.parse(item.formatStr)) {
        engine::log("preload: animation %s has no usable frame pattern", item.name.c_str());
        return;
    }
    // Summed in 64 bits: a hostile range cannot overflow, and it is cut to the cap.
    int64_t last = std::min<int64_t>(item.end, int64_t{item.begin} + kMaxFrames);
    std::vector<engine::SpriteFrame*> frames;
    auto& cache = engine::SpriteFrameCache::instance();
    // The end index is exclusive: begin 5 and end 8 ask for frames 5, 6 and 7, and an end at or
    // below begin asks for none. A frame missing from the cache is skipped, which shortens the
    // animation. i stays below item.end, an int, so the cast back loses nothing.
    for (int64_t i = item.begin; i < last; ++i)
        if (engine::SpriteFrame* f = cache.getSpriteFrameByName(pattern.name(static_cast<int>(i)))) frames.push_back(f);
    // With no frame found nothing is registered, so a lookup does not meet an empty animation
    // under this name.
    if (frames.empty()) return;
    engine::AnimationCache::instance().addAnimation(
        engine::Animation::create(frames, static_cast<float>(item.delay), 1), item.name);
}

// Mirrors load by using the same keys: the path for sheets and textures, the name for animations.
// The item must therefore keep the values it was loaded with.
void LevelPreload::unload(const PreloadItem& item) {
    switch (item.type) {
    case PreloadItem::Sheet: engine::SpriteFrameCache::instance().removeSpriteFramesFromFile(item.path); break;
    case PreloadItem::Texture: engine::TextureCache::instance().removeTextureForKey(item.path); break;
    case PreloadItem::Animation: engine::AnimationCache::instance().removeAnimation(item.name); break;
    default: break;
    }
}
