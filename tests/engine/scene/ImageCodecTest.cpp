// Decoding PNG and JPEG from memory, refusing what is not a whole picture,
// encoding JPEG, and textures made from decoded pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/scene/Image.h"
#include "tests/support/EngineTest.h"

using engine::Image;
using engine::ImageFormat;

namespace {

// Reads a whole test file in binary mode. A file that cannot be opened gives an empty vector
// instead of an error, so a test that needs the bytes should check for that first; otherwise a
// lost fixture looks like a decoder failure.
std::vector<unsigned char> fixture(const std::string& name) {
    std::ifstream in(std::string(SLOT_TEST_DATA) + "/ui/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One row of the parameterised test: a fixture and the source format and size that decoding it
// must report.
struct Good {
    const char* file;
    ImageFormat format;
    int width, height;
};

class ImageDecodes : public ::testing::TestWithParam<Good> {};

TEST_P(ImageDecodes, ToRgbaOfItsSize) {
    const Good& g = GetParam();
    std::vector<unsigned char> bytes = fixture(g.file);
    ASSERT_FALSE(bytes.empty()) << g.file;
    Image img;
    std::string error;
    ASSERT_TRUE(img.decode(bytes, &error)) << error;
    EXPECT_EQ(img.sourceFormat(), g.format);
    EXPECT_EQ(img.width(), g.width);
    EXPECT_EQ(img.height(), g.height);
    // Pixels take four bytes each whatever the source, even for JPEG, which has no alpha: 120 by
    // 60 gives 28800 bytes. The cast comes first so that the product is computed as size_t.
    EXPECT_EQ(img.pixels().size(), size_t(g.width) * g.height * 4);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImageDecodes,
                         ::testing::Values(Good{"head_64.jpg", ImageFormat::Jpeg, 64, 64},
                                           Good{"head_96.jpg", ImageFormat::Jpeg, 96, 96},
                                           Good{"wide_120x60.jpg", ImageFormat::Jpeg, 120, 60},
                                           Good{"head_80.png", ImageFormat::Png, 80, 80}));

TEST(ImageCodec, RefusesWhatIsNotAWholePicture) {
    std::vector<unsigned char> jpeg = fixture("head_64.jpg"), png = fixture("head_80.png");
    ASSERT_FALSE(jpeg.empty());
    // Besides empty input and data that is no picture, the list cuts good files at several points,
    // as a broken download might.
    const std::vector<std::vector<unsigned char>> bad = {
        {},
        fixture("garbage.bin"),
        fixture("truncated.jpg"),
        std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + 20),             // header only
        std::vector<unsigned char>(jpeg.begin(), jpeg.end() - 40),               // data cut short
        std::vector<unsigned char>(png.begin(), png.begin() + png.size() / 2),   // half a PNG
        std::vector<unsigned char>(png.begin(), png.begin() + 8),                // just the signature
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        // A fresh Image each round makes empty() speak for this decode alone; reuse is checked
        // separately after the loop.
        Image img;
        std::string error;
        EXPECT_FALSE(img.decode(bad[i], &error)) << "case " << i;
        EXPECT_FALSE(error.empty()) << "case " << i;
        EXPECT_TRUE(img.empty()) << "case " << i;
    }
    // A failed decode also forgets an earlier picture.
    Image img;
    ASSERT_TRUE(img.decode(jpeg));
    EXPECT_FALSE(img.decode(fixture("truncated.jpg")));
    EXPECT_EQ(img.width(), 0);
}

TEST(ImageCodec, JpegRoundTripKeepsSizeAndColours) {
    // The picture is one flat opaque colour, which JPEG reproduces closely, so a tolerance of 4
    // per channel is enough below.
    std::vector<unsigned char> rgba(32 * 16 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 200;
        rgba[i + 1] = 40;
        rgba[i + 2] = 90;
        rgba[i + 3] = 255;
    }
    Image src;
    src.setPixels(32, 16, rgba);
    std::vector<unsigned char> jpeg = src.encodeJpeg(95);
    ASSERT_GT(jpeg.size(), 100u);
    // JPEG data starts with the marker bytes FF D8.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    Image back;
    ASSERT_TRUE(back.decode(jpeg));
    EXPECT_EQ(back.width(), 32);
    EXPECT_EQ(back.height(), 16);
    // pixelAt() packs red into the top byte, then green, blue and alpha. The source colour 200,
    // 40, 90, 255 would read as 0xC8285AFF.
    unsigned p = back.pixelAt(10, 5);
    EXPECT_NEAR(int(p >> 24), 200, 4);
    EXPECT_NEAR(int((p >> 16) & 255), 40, 4);
    EXPECT_NEAR(int((p >> 8) & 255), 90, 4);
    // Alpha is compared exactly: JPEG does not store it, so decoding fills in 255 with no loss.
    EXPECT_EQ(p & 255, 255u);
    // A PNG re-encodes as JPEG too.
    Image png;
    ASSERT_TRUE(png.decode(fixture("head_80.png")));
    Image again;
    ASSERT_TRUE(again.decode(png.encodeJpeg()));
    EXPECT_EQ(again.width(), 80);
    // An image without pixels encodes to no data, so callers can test the result for emptiness.
    EXPECT_TRUE(Image().encodeJpeg().empty());
}

class ImageTexture : public EngineTest {};

TEST_F(ImageTexture, TextureHasThePicturesSize) {
    Image img;
    ASSERT_TRUE(img.decode(fixture("wide_120x60.jpg")));
    engine::RefPtr<engine::Texture2D> t(img.createTexture("memory"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getPixelsWide(), 120);
    EXPECT_EQ(t->getPixelsHigh(), 60);
    // The name passed to createTexture() does not become the texture's path, which stays empty for
    // a picture made in memory.
    EXPECT_TRUE(t->getPath().empty());
    // Without pixels there is nothing to upload, and the result is null.
    EXPECT_EQ(Image().createTexture(), nullptr);
}

} // namespace
