/*
 * Feeds one table of inputs with known lowercase hex digests through Md5::hex and compares each
 * result. The table joins the published suite with lengths picked around the 64-byte block, where
 * the padding changes shape.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/framework/Md5.h"

namespace {

struct Md5Case {
    // A std::string and not a C string, because the last case holds a zero byte and needs its
    // explicit length of 4.
    std::string input;
    const char* digest;
};

TEST(Md5, DigestsOfTheStandardSuiteAndThePaddingEdges) {
    // MD5 appends a 0x80 byte and an 8-byte length, so 55 bytes still fill one block (55 + 1 + 8 =
    // 64) while 56 spill into a second; 119 and 120 repeat that edge one block later.
    const Md5Case cases[] = {
        // RFC 1321, appendix A.5.
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Lengths around the block and padding boundaries ("a" repeated; reference digests).
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
        // Bytes above 0x7f must be taken unsigned.
        {std::string("\xff\x80\x00\x01", 4), "883e2d326d4e7e9c5113416474a914bb"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5::hex(c.input), c.digest) << "length " << c.input.size();
}

} // namespace
