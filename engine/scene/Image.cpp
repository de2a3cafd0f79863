/*
 * Converts PNG or JPEG bytes to 8-bit RGBA rows, top row first, and encodes such rows as JPEG.
 * decode empties the image and picks a decoder by the leading bytes; the decoder fills the members
 * only after the whole picture has been read, so a failed decode leaves the image empty. JPEG
 * errors leave libjpeg through longjmp and land at the setjmp in decodeJpeg or encodeJpeg, which
 * cleans up and reports failure.
 */
#include "engine/scene/Image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace engine {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Longest side either decoder accepts. The largest picture takes 16384 * 16384 * 4 bytes, which is
// 1 GiB and still fits a 32-bit size.
constexpr int kMaxSide = 16384;

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

struct JpegError {
    // Must stay the first member: libjpeg only knows the address of mgr, and jpegFail casts it
    // back to the whole struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

void jpegFail(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    cinfo->err->format_message(cinfo, err->message);
    // libjpeg's own error_exit ends the process, and a replacement must not return to the library.
    // The text is formatted first because the code after setjmp reads it.
    std::longjmp(err->jump, 1);
}

// Warnings (a premature end among them) count; nothing is printed.
void jpegMessage(j_common_ptr cinfo, int level) {
    // libjpeg passes -1 for a warning and 0 or more for trace messages, which are ignored.
    if (level < 0) ++cinfo->err->num_warnings;
}

} // namespace

bool Image::decode(const unsigned char* data, size_t size, std::string* error) {
    width_ = height_ = 0;
    format_ = ImageFormat::Unknown;
    pixels_.clear();
    if (!data || size == 0) {
        setError(error, "no data");
        return false;
    }
    // The length is checked first so that short input is not read past its end.
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) return decodePng(data, size, error);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return decodeJpeg(data, size, error);
    setError(error, "not a PNG or JPEG picture");
    return false;
}

bool Image::decodePng(const unsigned char* data, size_t size, std::string* error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    // libpng requires a zeroed struct with the version set before the read begins.
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        setError(error, std::string("png: ") + img.message);
        png_image_free(&img);
        return false;
    }
    if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide) {
        setError(error, "png: unsupported size");
        png_image_free(&img);
        return false;
    }
    // Set after the header is read, which fills in the file's own format. libpng then converts
    // greyscale, palette and 16-bit pictures to four bytes a pixel.
    img.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> out(PNG_IMAGE_SIZE(img));
    // No background colour and no colour map are needed; a stride of 0 means rows packed without
    // gaps.
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) {
        setError(error, std::string("png: ") + img.message);
        png_image_free(&img);
        return false;
    }
    width_ = static_cast<int>(img.width);
    height_ = static_cast<int>(img.height);
    format_ = ImageFormat::Png;
    pixels_ = std::move(out);
    png_image_free(&img);
    return true;
}

bool Image::decodeJpeg(const unsigned char* data, size_t size, std::string* error) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // The handlers are in place before the decompressor is created, so errors during creation
    // reach them too.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegMessage;
    // Locals changed after setjmp are kept in the object, not in registers.
    std::vector<unsigned char> out;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        setError(error, std::string("jpeg: ") + err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        setError(error, "jpeg: no header");
        return false;
    }
    // jpeg_read_header picks a default output colour space, so this has to come after it and
    // before jpeg_start_decompress.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        setError(error, "jpeg: unsupported size");
        return false;
    }
    out.resize(static_cast<size_t>(w) * h * 4);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const size_t y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
        unsigned char* dst = out.data() + y * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            dst[x * 4 + 0] = row[x * 3 + 0];
            dst[x * 4 + 1] = row[x * 3 + 1];
            dst[x * 4 + 2] = row[x * 3 + 2];
            // JPEG has no alpha, so every pixel is opaque.
            dst[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    // Read after jpeg_finish_decompress so that warnings raised there count as well.
    const long warnings = err.mgr.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    // libjpeg pads a cut-short picture with grey and only warns: refuse it.
    if (warnings > 0) {
        setError(error, "jpeg: damaged or truncated data");
        return false;
    }
    width_ = w;
    height_ = h;
    format_ = ImageFormat::Jpeg;
    pixels_ = std::move(out);
    return true;
}

unsigned Image::pixelAt(int x, int y) const {
    // Outside the picture the result is 0, the same value as a fully transparent black pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const unsigned char* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    // Red ends up in the top byte and alpha in the lowest: opaque red gives 0xFF0000FF.
    return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | unsigned(p[3]);
}

void Image::setPixels(int width, int height, std::vector<unsigned char> rgba) {
    // The buffer must match exactly: 2 by 3 pixels need 24 bytes. Anything else leaves the image
    // without pixels.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        width_ = height_ = 0;
        pixels_.clear();
        return;
    }
    width_ = width;
    height_ = height;
    format_ = ImageFormat::Unknown;
    pixels_ = std::move(rgba);
}

std::vector<unsigned char> Image::encodeJpeg(int quality) const {
    if (empty()) return {};
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegMessage;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    // Given a null buffer, libjpeg allocates one and grows it as needed; the caller has to free
    // it.
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = static_cast<JDIMENSION>(width_);
    cinfo.image_height = static_cast<JDIMENSION>(height_);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Comes after jpeg_set_defaults, which would otherwise overwrite the quality. TRUE keeps the
    // tables within baseline JPEG.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width_) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const unsigned char* src = pixels_.data() + static_cast<size_t>(cinfo.next_scanline) * width_ * 4;
        for (int x = 0; x < width_; ++x) {
            // Only the three colour bytes are copied; alpha is lost.
            row[x * 3 + 0] = src[x * 4 + 0];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Buffer and length are final only once jpeg_finish_compress has run. The bytes are copied out
    // because the buffer came from malloc and is freed below.
    std::vector<unsigned char> out(buffer, buffer + length);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

Texture2D* Image::createTexture(const std::string& label) const {
    if (empty()) return nullptr;
    // Headless textures keep what a picture's header says; a JPEG of the
    // pixels gives the texture this image's size.
    std::vector<unsigned char> bytes = encodeJpeg(95);
    // Null means either an empty image or a failed encoding.
    if (bytes.empty()) return nullptr;
    return Texture2D::createWithData(bytes.data(), bytes.size(), label);
}

} // namespace engine
