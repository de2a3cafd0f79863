#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/DrawState.h"

namespace engine {

enum class ImageFormat { Unknown, Png, Jpeg };

// What a picture's header says about it.
struct ImageInfo {
    ImageFormat format = ImageFormat::Unknown;
    int width = 0, height = 0;
    bool hasAlpha = false;
};

// Reads the header of a PNG (libpng) or JPEG (libjpeg) picture held in memory.
// False, with the reason in `error`, for anything else or a damaged header.
bool readImageHeader(const unsigned char* data, size_t size, ImageInfo& out, std::string* error = nullptr);

// A picture as the renderer would hold it. Headless, no pixels are uploaded:
// the texture keeps what its header says (size, format) and where it came from.
//
// A render texture's result is a texture too: it keeps the draws recorded into
// it, in order. Its rows run bottom-up (row 0 is the bottom of what was drawn),
// the opposite of a picture file, so a sprite showing it upright sets flip Y.
class Texture2D : public Ref {
public:
    // From a picture file (an absolute path or one found through the search
    // paths). Null and one log line when missing or not a readable picture.
    static Texture2D* createWithFile(const std::string& file);
    // From an encoded picture in memory (e.g. a download). Null and one log line
    // when the bytes are not a picture.
    static Texture2D* createWithData(const unsigned char* data, size_t size, const std::string& label = "");
    // An empty render target of the given pixel size.
    static Texture2D* createRenderTarget(int width, int height);

    int getPixelsWide() const { return info_.width; }
    int getPixelsHigh() const { return info_.height; }
    Size getContentSize() const { return {float(info_.width), float(info_.height)}; }
    ImageFormat getFormat() const { return info_.format; }
    bool hasAlpha() const { return info_.hasAlpha; }
    // The full path the texture was read from; empty for other textures.
    const std::string& getPath() const { return path_; }

    bool isRenderTarget() const { return renderTarget_; }
    bool isFlippedVertically() const { return renderTarget_; }
    const std::vector<DrawRecord>& getDrawRecords() const { return records_; }

private:
    friend class RenderTexture;
    Texture2D() = default;
    bool initWithInfo(const ImageInfo& info, std::string path);

    ImageInfo info_;
    std::string path_;
    bool renderTarget_ = false;
    std::vector<DrawRecord> records_;
};

} // namespace engine
