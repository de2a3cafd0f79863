#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Texture2D.h"

namespace engine {

// Textures by file. A file name is looked up through the search paths of
// FileUtils; the texture is kept under that full path, so two names for one
// file share one texture. The cache retains its textures; a texture removed
// from it lives on for whoever still holds it.
class TextureCache {
public:
    static TextureCache& instance();

    // The cached texture of `file`, reading it on first use. Null and one log
    // line when the file is missing or not a picture (nothing is cached then).
    Texture2D* addImage(const std::string& file);
    // Keeps `texture` under `key` (e.g. a picture decoded from a download).
    void addTexture(Texture2D* texture, const std::string& key);
    // Only what is cached; never reads a file.
    Texture2D* getTextureForKey(const std::string& key) const;

    // `key` is matched as it was given to addImage/addTexture or as its full path.
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();
    size_t getTextureCount() const { return entries_.size(); }

private:
    struct Entry {
        std::string key;                  // full path, or the key given to addTexture
        std::vector<std::string> names;   // every name it was asked for by
        RefPtr<Texture2D> texture;
    };
    Entry* find(const std::string& key);
    const Entry* find(const std::string& key) const;

    std::vector<Entry> entries_;
};

} // namespace engine
