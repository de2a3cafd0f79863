/*
 * Keeps textures in a flat list of entries, each holding a key, the names it was requested by and
 * an owning reference. addImage resolves a file name to its full path and reuses the entry with
 * that key, so a repeated request decodes nothing. Both callbacks of the reset hook empty the
 * list.
 */
#include "engine/scene/TextureCache.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/services/FileUtils.h"

namespace engine {
namespace {
ResetHook resetHook(
    20, [](const EnginePaths&) { TextureCache::instance().removeAllTextures(); },
    [] { TextureCache::instance().removeAllTextures(); });
} // namespace

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

// Stored keys and names are compared first, so a key that is no file still matches. The second
// pass resolves the name, which finds a loaded file under a relative name not used before. The
// pointer is good only until entries_ changes.
const TextureCache::Entry* TextureCache::find(const std::string& key) const {
    for (const Entry& e : entries_) {
        if (e.key == key) return &e;
        if (std::find(e.names.begin(), e.names.end(), key) != e.names.end()) return &e;
    }
    std::string full = FileUtils::instance().fullPath(key);
    if (full.empty()) return nullptr;
    for (const Entry& e : entries_)
        if (e.key == full) return &e;
    return nullptr;
}

TextureCache::Entry* TextureCache::find(const std::string& key) {
    return const_cast<Entry*>(static_cast<const TextureCache*>(this)->find(key));
}

Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    std::string full = FileUtils::instance().fullPath(file);
    for (Entry& e : entries_) {
        if (!full.empty() && e.key == full) {
            if (std::find(e.names.begin(), e.names.end(), file) == e.names.end()) e.names.push_back(file);
            return e.texture.get();
        }
    }
    Texture2D* t = Texture2D::createWithFile(file);
    if (!t) return nullptr;
    entries_.push_back(Entry{t->getPath(), {file}, RefPtr<Texture2D>(t)});
    return t;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture || key.empty()) return;
    for (Entry& e : entries_) {
        if (e.key == key) {
            // Replacing keeps the entry's names, so they all lead to the new texture.
            e.texture.reset(texture);
            return;
        }
    }
    entries_.push_back(Entry{key, {key}, RefPtr<Texture2D>(texture)});
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    const Entry* e = find(key);
    return e ? e->texture.get() : nullptr;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    Entry* e = find(key);
    if (e) entries_.erase(entries_.begin() + (e - entries_.data()));
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    // One texture may sit under several keys, so every match goes.
    std::erase_if(entries_, [texture](const Entry& e) { return e.texture.get() == texture; });
}

void TextureCache::removeAllTextures() { entries_.clear(); }

} // namespace engine
