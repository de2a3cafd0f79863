/*
 * Creates textures from picture files, memory or a requested size, reading only the PNG or JPEG
 * header for dimensions and alpha; no pixels are decoded. readImageHeader picks a reader by the
 * leading bytes, and both readers turn the library's fatal errors into a false result by jumping
 * back to a setjmp point. The factories log a failure and return null, or hand out an autoreleased
 * texture.
 */
#include "engine/scene/Texture2D.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"

namespace engine {
namespace {

// A read cursor over memory it does not own; `at` never passes `size`.
struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t at;
};

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // Comparing the remaining bytes avoids an overflow that adding `count` to `at` could cause.
    // png_error does not return, so the copy runs only when enough bytes are left.
    if (src->size - src->at < count) png_error(png, "truncated");
    std::memcpy(out, src->data + src->at, count);
    src->at += count;
}

// libpng requires that its error handler never returns. The message is saved first, then control
// jumps to the setjmp in readPng.
void pngError(png_structp png, png_const_charp msg) {
    auto* err = static_cast<std::string*>(png_get_error_ptr(png));
    if (err) *err = msg;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

bool readPng(const unsigned char* data, size_t size, ImageInfo& out, std::string& error) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "not a PNG";
        return false;
    }
    // Passing `&error` here is what lets pngError find the caller's string.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource src{data, size, 0};
    // Later libpng errors, such as a truncated header, come back here with a non-zero value, and
    // both structs are freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, pngRead);
    png_read_info(png, info);
    out.format = ImageFormat::Png;
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    int type = png_get_color_type(png, info);
    // Palette, grey or RGB pictures can be transparent through a tRNS chunk without having an
    // alpha channel.
    out.hasAlpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// `mgr` must stay the first member: libjpeg knows only a pointer to it, and jpegExit casts that
// back to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    std::string* message;
};

void jpegExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    char buf[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buf);
    if (err->message) *err->message = buf;
    // libjpeg expects error_exit not to return; by default it would end the process.
    std::longjmp(err->jump, 1);
}

// Replaces the default handler, which prints messages to stderr.
void jpegQuiet(j_common_ptr) {}

bool readJpeg(const unsigned char* data, size_t size, ImageInfo& out, std::string& error) {
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8) {
        error = "not a JPEG";
        return false;
    }
    jpeg_decompress_struct cinfo;
    JpegError err;
    // Set up before jpeg_create_decompress, since that call can already report errors through it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegExit;
    err.mgr.output_message = jpegQuiet;
    err.message = &error;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        error = "no JPEG header";
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    out.format = ImageFormat::Jpeg;
    out.width = static_cast<int>(cinfo.image_width);
    out.height = static_cast<int>(cinfo.image_height);
    out.hasAlpha = false;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

bool readImageHeader(const unsigned char* data, size_t size, ImageInfo& out, std::string* error) {
    std::string local;
    std::string& err = error ? *error : local;
    // Cleared at the start and again on failure, so callers never see values from an earlier
    // picture or a half-read header.
    out = ImageInfo{};
    bool ok = false;
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) ok = readPng(data, size, out, err);
    else if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) ok = readJpeg(data, size, out, err);
    else err = size == 0 ? "empty" : "not a PNG or JPEG picture";
    // A header that parses but gives no usable area counts as a failure.
    if (ok && (out.width <= 0 || out.height <= 0)) {
        err = "zero size";
        ok = false;
    }
    if (!ok) out = ImageInfo{};
    return ok;
}

bool Texture2D::initWithInfo(const ImageInfo& info, std::string path) {
    info_ = info;
    path_ = std::move(path);
    return true;
}

Texture2D* Texture2D::createWithFile(const std::string& file) {
    FileUtils& fu = FileUtils::instance();
    std::string full = fu.fullPath(file);
    if (full.empty()) {
        log("texture: file not found: %s", file.c_str());
        return nullptr;
    }
    FileUtils::Data bytes = fu.readData(full);
    ImageInfo info;
    std::string error;
    if (!readImageHeader(bytes.data(), bytes.size(), info, &error)) {
        log("texture: cannot read picture %s: %s", file.c_str(), error.c_str());
        return nullptr;
    }
    auto* t = new Texture2D();
    // Stores the resolved path, not the name that was asked for; Sprite::describeDraw reports it.
    t->initWithInfo(info, full);
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWithData(const unsigned char* data, size_t size, const std::string& label) {
    ImageInfo info;
    std::string error;
    if (!readImageHeader(data, size, info, &error)) {
        log("texture: cannot read picture %s: %s", label.empty() ? "(memory)" : label.c_str(), error.c_str());
        return nullptr;
    }
    auto* t = new Texture2D();
    // The path stays empty for a picture from memory; the label serves only the log line.
    t->initWithInfo(info, "");
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("texture: render target needs a size, got %d x %d", width, height);
        return nullptr;
    }
    ImageInfo info;
    // There is no picture behind a render target, so the info is filled in by hand, with alpha on
    // and no file format.
    info.format = ImageFormat::Unknown;
    info.width = width;
    info.height = height;
    info.hasAlpha = true;
    auto* t = new Texture2D();
    t->initWithInfo(info, "");
    t->renderTarget_ = true;
    t->autorelease();
    return t;
}

} // namespace engine
