/*
 * Loads sprite sheets and finds frames by name. Two maps must agree: frames_ gives each name its
 * frame and owning sheet, and sheets_ lists the names per sheet. Loading reads the property list,
 * then the picture, and only then replaces the sheet's earlier frames. Adding or removing a single
 * frame also updates the list of the sheet that owned the name.
 */
#include "engine/scene/SpriteFrameCache.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/TextureCache.h"
#include "engine/services/FileUtils.h"

namespace engine {
namespace {
ResetHook resetHook(
    21, [](const EnginePaths&) { SpriteFrameCache::instance().removeAll(); },
    [] { SpriteFrameCache::instance().removeAll(); });

// Keeps the trailing slash so a file name can be appended directly: "ui/cards.plist" gives "ui/",
// and "cards.plist" gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A dot before the last slash belongs to a folder, not an extension: "ui/cards.plist" becomes
// "ui/cards.png", but "v1.2/cards" becomes "v1.2/cards.png".
std::string withPng(const std::string& plist) {
    size_t slash = plist.rfind('/');
    size_t dot = plist.rfind('.');
    std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? plist
                                                                                                  : plist.substr(0, dot);
    return stem + ".png";
}

float number(const ValueMap& m, const char* key, float fallback = 0) {
    auto it = m.find(key);
    return it == m.end() ? fallback : it->second.asFloat();
}

} // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addSpriteFramesWithFile(plist, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    FileUtils& fu = FileUtils::instance();
    // Sheets are keyed by resolved path, so different spellings that resolve to the same file
    // share one entry.
    std::string key = fu.fullPath(plist);
    ValueMap sheet = fu.readPropertyList(plist);  // logs once when missing or malformed
    if (sheet.empty()) return false;
    auto framesIt = sheet.find("frames");
    if (framesIt == sheet.end() || framesIt->second.getType() != Value::Type::Map) {
        log("sprite frames: no frames dictionary in %s", plist.c_str());
        return false;
    }
    std::string picture = textureFile;
    // An explicit picture wins, then the sheet's "texture" entry, then the name derived from the
    // plist.
    if (picture.empty()) {
        auto texIt = sheet.find("texture");
        picture = texIt != sheet.end() ? folderOf(plist) + texIt->second.asString() : withPng(plist);
    }
    Texture2D* texture = TextureCache::instance().addImage(picture);  // logs once on failure
    if (!texture) return false;

    // Dropping the old frames waits until plist and picture have both been read, so a failed
    // reload leaves the earlier frames in place.
    removeSpriteFramesFromFile(plist);
    // Creates the entry even if no frame follows, so an empty sheet still counts as loaded. The
    // reference survives later insertions because unordered_map does not move its elements.
    std::vector<std::string>& names = sheets_[key];
    for (const auto& [name, entry] : framesIt->second.asValueMap()) {
        if (entry.getType() != Value::Type::Map) continue;
        const ValueMap& f = entry.asValueMap();
        Rect rect(number(f, "x"), number(f, "y"), number(f, "w"), number(f, "h"));
        // Without source sizes the frame counts as untrimmed and takes the rectangle's own size.
        Size original(number(f, "sourceW", rect.size.width), number(f, "sourceH", rect.size.height));
        Vec2 offset(number(f, "offsetX"), number(f, "offsetY"));
        auto rotIt = f.find("rotated");
        bool rotated = rotIt != f.end() && rotIt->second.asBool();
        SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, offset, original);
        if (!frame) continue;
        // A name another sheet owned moves to this one.
        auto old = frames_.find(name);
        if (old != frames_.end() && !old->second.sheet.empty() && old->second.sheet != key)
            std::erase(sheets_[old->second.sheet], name);
        frames_[name] = Named{RefPtr<SpriteFrame>(frame), key};
        names.push_back(name);
    }
    return true;
}

bool SpriteFrameCache::isSheetLoaded(const std::string& plist) const {
    std::string key = FileUtils::instance().fullPath(plist);
    return !key.empty() && sheets_.count(key) > 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    std::string key = FileUtils::instance().fullPath(plist);
    auto it = sheets_.find(key);
    if (it == sheets_.end()) return;
    for (const std::string& name : it->second) {
        auto f = frames_.find(name);
        // The owner is checked so that a name now held by another sheet survives.
        if (f != frames_.end() && f->second.sheet == key) frames_.erase(f);
    }
    sheets_.erase(it);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    auto old = frames_.find(name);
    // Must run before the assignment below, which overwrites the old owner's key.
    if (old != frames_.end() && !old->second.sheet.empty()) std::erase(sheets_[old->second.sheet], name);
    frames_[name] = Named{RefPtr<SpriteFrame>(frame), ""};
}

// The pointer comes without an extra reference; a caller keeping it past the frame's removal must
// hold its own.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.frame.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    // Only the name leaves the list; the sheet's entry stays, so the sheet still counts as loaded
    // even when its last frame is gone.
    if (!it->second.sheet.empty()) std::erase(sheets_[it->second.sheet], name);
    frames_.erase(it);
}

void SpriteFrameCache::removeAll() {
    frames_.clear();
    sheets_.clear();
}

} // namespace engine
