#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/scene/Texture2D.h"

namespace engine {

// A picture decoded to pixels: 8-bit RGBA rows, top row first.
//
// Decoding takes PNG (libpng) or JPEG (libjpeg) bytes from memory and fails,
// with the reason, on empty, foreign, damaged or cut-short data (a JPEG whose
// data ends early is refused, not padded out). Encoding writes baseline JPEG.
class Image {
public:
    bool decode(const unsigned char* data, size_t size, std::string* error = nullptr);
    bool decode(const std::vector<unsigned char>& bytes, std::string* error = nullptr) {
        return decode(bytes.data(), bytes.size(), error);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    ImageFormat sourceFormat() const { return format_; }
    bool empty() const { return pixels_.empty(); }
    const std::vector<unsigned char>& pixels() const { return pixels_; }
    // RGBA of one pixel (x from the left, y from the top).
    unsigned pixelAt(int x, int y) const;

    // JPEG of the pixels (alpha dropped); empty on failure.
    std::vector<unsigned char> encodeJpeg(int quality = 90) const;

    // A texture of this picture, kept under `label` (empty: none); null when
    // there is nothing decoded.
    Texture2D* createTexture(const std::string& label = "") const;

    // Builds an image from raw RGBA rows (tests and generated pictures).
    void setPixels(int width, int height, std::vector<unsigned char> rgba);

private:
    bool decodePng(const unsigned char* data, size_t size, std::string* error);
    bool decodeJpeg(const unsigned char* data, size_t size, std::string* error);

    int width_ = 0, height_ = 0;
    ImageFormat format_ = ImageFormat::Unknown;
    std::vector<unsigned char> pixels_;
};

} // namespace engine
