/*
 * Checks how the test server turns a form body into ordered name and value pairs, how it decodes
 * percent signs and plus, and how it writes an MD5 digest. The decoding cases sit in a table, and
 * a failing one prints its body.
 */
#include <gtest/gtest.h>

#include "testserver/Form.h"

using testserver::decodeForm;
using testserver::FormPair;
using testserver::md5Hex;
using testserver::percentDecode;
using Pairs = std::vector<FormPair>;

TEST(TestServerForm, DecodesPairsInOrder) {
    struct Case {
        const char* body;
        Pairs pairs;
    };
    // Pairs are split before they are decoded, so an encoded "&" stays inside its value. Repeated
    // names are kept, broken escapes stay as they are, empty pieces are dropped, and the first "="
    // ends the name.
    const Case cases[] = {
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"b=2&a=1&b=3", {{"b", "2"}, {"a", "1"}, {"b", "3"}}},
        {"sig=ab%2Bc%2F%3D", {{"sig", "ab+c/="}}},
        {"t=a+b%20c", {{"t", "a b c"}}},
        {"n=x%26userCode%3D1", {{"n", "x&userCode=1"}}},
        {"u=%C3%A9", {{"u", "\xC3\xA9"}}},
        {"bad=%zz%4", {{"bad", "%zz%4"}}},
        {"flag&k=", {{"flag", ""}, {"k", ""}}},
        {"&&a=1&", {{"a", "1"}}},
        {"eq=a=b", {{"eq", "a=b"}}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeForm(c.body), c.pairs) << c.body;
}

TEST(TestServerForm, PlusIsASpaceOnlyInFormValues) {
    EXPECT_EQ(percentDecode("a+b%2B", true), "a b+");
    EXPECT_EQ(percentDecode("a+b%2B", false), "a+b+");
}

TEST(TestServerForm, Md5IsLowerCaseHex) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}
