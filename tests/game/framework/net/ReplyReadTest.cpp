// Form bodies, value encoding and the typed reply reader.
#include <climits>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"

namespace {

// Letters, digits and the four marks - _ . ~ pass unchanged. A space becomes %20 and not a plus
// sign, and a real plus becomes %2B, so the two stay distinct.
TEST(UrlEncode, EncodesEveryByteButTheUnreservedOnes) {
    // Both fields are std::string so that a case can hold a NUL byte, given with its length. The
    // bytes 00 and FF must come out as %00%FF.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a b&c", "a%20b%26c"},
        {"\xC3\xA9", "%C3%A9"},  // é: two upper-case groups
        {"+", "%2B"},
        {"ab+c/=", "ab%2Bc%2F%3D"},
        {"x&userCode=1", "x%26userCode%3D1"},
        {"-_.~", "-_.~"},
        {"", ""},
        {"AZaz09", "AZaz09"},
        {std::string("\x00\xFF", 2), "%00%FF"},
        {"%", "%25"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZQNetWorking::UrlEncode(c.in), c.out) << c.in;
}

// Values must be handed to add() raw, because it encodes them itself. A value that is already
// "%20" has its percent sign encoded and arrives as "%2520". Keys are not encoded, and the
// separator goes between pairs, so one pair has none.
TEST(FormBodyTest, JoinsPairsAndEncodesValuesOnce) {
    struct Case {
        const char* name;
        FormBody body;
        std::string expected;
    } cases[] = {
        {"empty", FormBody(), ""},
        {"one pair has no separator", FormBody().add("userCode", "100001"), "userCode=100001"},
        {"pairs in order, values encoded, keys as given",
         FormBody().add("userCode", "1").add("mood", "a b&c").add("sign", "ab+c/=").add("n", -1),
         "userCode=1&mood=a%20b%26c&sign=ab%2Bc%2F%3D&n=-1"},
        {"an encoded-looking value is encoded again, once", FormBody().add("k", "%20"), "k=%2520"},
        {"unreserved values are byte-identical to the raw join",
         FormBody().add("userCode", "100001").add("md5", "0cc175b9c0f1b6a831c399e269772661").add("t", "a-b_c.d~"),
         "userCode=100001&md5=0cc175b9c0f1b6a831c399e269772661&t=a-b_c.d~"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.body.str(), c.expected) << c.name;
}

// The whole given length must hold exactly one JSON value. Validity and being an object are
// separate columns because an array parses well and yet carries no envelope.
TEST(ReplyReadTest, ParsesWithLengthAndRefusesWhatIsNotOneDocument) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
        bool object;
    } cases[] = {
        {"envelope", R"({"code":"0001","msg":"","param":[]})", true, true},
        {"truncated", R"({"code":"0001","msg":)", false, false},
        {"empty", "", false, false},
        {"trailing bytes", R"({"code":"0001"} x)", false, false},
        {"two documents", R"({"a":1}{"b":2})", false, false},
        {"a JSON array", R"([{"code":"0001"}])", true, false},
        {"embedded NUL after the value", std::string("{}\0{}", 5), false, false},
        {"not JSON", "<html>", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document doc;
        // This overload takes a pointer and a length, so the case with an embedded NUL reaches the
        // parser with all five of its bytes.
        EXPECT_EQ(ReplyRead::parse(doc, c.bytes.data(), c.bytes.size()), c.valid);
        EXPECT_EQ(doc.IsObject(), c.object);
        // The envelope of anything that is not an object reads as empty.
        if (!c.object) {
            // Callers may read the envelope without checking the parse result first: a failed
            // parse and an array both give no success, an empty param and an empty message.
            EXPECT_FALSE(ReplyRead::isSuccess(doc));
            EXPECT_EQ(ReplyRead::httpParam(doc).Size(), 0u);
            EXPECT_EQ(ReplyRead::msg(doc), "");
        }
    }
    // The length bounds the parse: bytes beyond it are never read.
    const char buffer[] = R"({"code":"0001"}garbage)";
    rapidjson::Document doc;
    // The first 15 bytes are exactly {"code":"0001"}. One byte more would take in the "g" of the
    // trailing text and make the parse fail.
    ASSERT_TRUE(ReplyRead::parse(doc, buffer, 15));
    EXPECT_TRUE(ReplyRead::isSuccess(doc));
}

// Success needs the text "0001". A numeric code of 1 reads as an empty code, and the text "1" is
// returned as it is but is no success.
TEST(ReplyReadTest, EnvelopeCodeAndParamKinds) {
    struct Case {
        const char* name;
        const char* json;
        std::string code;
        bool success;
        // Each accessor yields an empty container when param has another kind. An array of two
        // gives 2, 0, 0, 2 and an object of two members gives 0, 2, 2, 0. The string "[]" is not
        // parsed a second time, so it gives four zeros.
        unsigned httpArray, httpObject, socketObject, socketArray;  // member counts / sizes
    } cases[] = {
        {"success with an array param", R"({"code":"0001","msg":"","param":[{"a":1},{"b":2}]})", "0001", true, 2, 0, 0, 2},
        {"code sent as a number", R"({"code":1,"msg":"","param":[]})", "", false, 0, 0, 0, 0},
        {"code sent as 0001 text is the only success", R"({"code":"1"})", "1", false, 0, 0, 0, 0},
        {"param as an object", R"({"code":"0001","param":{"totalMoney":5,"x":1}})", "0001", true, 0, 2, 2, 0},
        {"param as a string", R"({"code":"0001","param":"[]"})", "0001", true, 0, 0, 0, 0},
        {"no param", R"({"code":"0002","msg":"taken"})", "0002", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document doc;
        // A failed ASSERT leaves the test at once, so the accessors below do not go on to report
        // misleading values for a text that did not parse.
        ASSERT_TRUE(ReplyRead::parse(doc, std::string(c.json)));
        EXPECT_EQ(ReplyRead::code(doc), c.code);
        EXPECT_EQ(ReplyRead::isSuccess(doc), c.success);
        EXPECT_EQ(ReplyRead::httpParam(doc).Size(), c.httpArray);
        EXPECT_EQ(ReplyRead::httpParamObject(doc).MemberCount(), c.httpObject);
        EXPECT_EQ(ReplyRead::socketParam(doc).MemberCount(), c.socketObject);
        EXPECT_EQ(ReplyRead::socketParamArray(doc).Size(), c.socketArray);
    }
}

TEST(ReplyReadTest, NumberAndTextFields) {
    struct Case {
        const char* name;
        const char* json;  // {"v": ...} or {}
        int asInt;
        long long asInt64;
        std::string asText;
    } cases[] = {
        {"integer text", R"({"v":"125000"})", 125000, 125000, "125000"},
        {"number", R"({"v":125000})", 125000, 125000, "125000"},
        {"beyond int", R"({"v":3000000000})", INT_MAX, 3000000000LL, "3000000000"},
        {"negative beyond int", R"({"v":-3000000000})", INT_MIN, -3000000000LL, "-3000000000"},
        {"text beyond int64", R"({"v":"99999999999999999999"})", INT_MAX, LLONG_MAX, "99999999999999999999"},
        {"beyond int64 as number", R"({"v":18446744073709551615})", INT_MAX, LLONG_MAX, "18446744073709551615"},
        {"negative text", R"({"v":"-42"})", -42, -42, "-42"},
        {"boolean", R"({"v":true})", -7, -7, "dflt"},
        {"absent", R"({})", -7, -7, "dflt"},
        {"null", R"({"v":null})", -7, -7, "dflt"},
        {"text that is not an integer", R"({"v":"12abc"})", -7, -7, "12abc"},
        {"blank text", R"({"v":""})", -7, -7, ""},
        {"sign only", R"({"v":"-"})", -7, -7, "-"},
        {"fraction", R"({"v":2.5})", 2, 2, "2.5"},
        {"object", R"({"v":{"Value":1}})", -7, -7, "dflt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document doc;
        ASSERT_TRUE(ReplyRead::parse(doc, std::string(c.json)));
        // No case contains -7, so that result proves the fallback was used. "12abc" falls back too
        // instead of yielding 12.
        EXPECT_EQ(ReplyRead::getInt(doc, "v", -7), c.asInt);
        EXPECT_EQ(ReplyRead::getInt64(doc, "v", -7), c.asInt64);
        // Text falls back for a missing field, null, a boolean or an object. Blank text is a real
        // value, so it comes back empty and not as "dflt".
        EXPECT_EQ(ReplyRead::getText(doc, "v", "dflt"), c.asText);
    }
}

// The three elements are a number, a string and null. RapidJSON's own member lookup asserts on a
// value that is not an object, so these helpers have to check the kind before they search.
TEST(ReplyReadTest, ReadsFromWhateverValueWithoutCrashing) {
    rapidjson::Document doc;
    ASSERT_TRUE(ReplyRead::parse(doc, std::string(R"([1,"a",null])")));
    EXPECT_EQ(ReplyRead::find(doc, "v"), nullptr);
    EXPECT_EQ(ReplyRead::getInt(doc[0], "v", 3), 3);
    EXPECT_EQ(ReplyRead::getObject(doc[1], "p").MemberCount(), 0u);
    EXPECT_EQ(ReplyRead::getArray(doc[2], "p").Size(), 0u);
    EXPECT_EQ(ReplyRead::paramMember(doc, "v"), nullptr);
}

// The elements are merged by key. totalMoney is 5 in the first and 9 in the third, so 9 wins;
// level appears just in the first and stays 2. The bare 7 is skipped, and the last element clears
// nothing by lacking both keys.
TEST(ReplyReadTest, LaterParamElementsOverrideEarlierOnes) {
    rapidjson::Document doc;
    ASSERT_TRUE(ReplyRead::parse(doc, std::string(
        R"({"code":"0001","param":[{"totalMoney":"5","level":"2"},7,{"totalMoney":"9"},{"other":1}]})")));
    EXPECT_EQ(ReplyRead::asInt(ReplyRead::paramMember(doc, "totalMoney")), 9);
    EXPECT_EQ(ReplyRead::asInt(ReplyRead::paramMember(doc, "level")), 2);
    EXPECT_EQ(ReplyRead::paramMember(doc, "missing"), nullptr);
}

// A missing key, null, a boolean, an object and an array give the same empty string, so a caller
// cannot tell them apart from the result.
TEST(Checkhas, StringAsIsNumberAsDecimalElseEmpty) {
    rapidjson::Document doc;
    ASSERT_TRUE(ReplyRead::parse(doc, std::string(
        R"({"s":"0001","i":-12,"big":3000000000,"f":1.5,"b":true,"n":null,"o":{},"a":[]})")));
    struct Case {
        const char* key;
        std::string expected;
    } cases[] = {{"s", "0001"}, {"i", "-12"}, {"big", "3000000000"}, {"f", "1.5"}, {"b", ""},
                 {"n", ""},     {"o", ""},    {"a", ""},            {"missing", ""}};
    for (const auto& c : cases) EXPECT_EQ(ZQNetWorking::checkhas(doc, c.key), c.expected) << c.key;
    EXPECT_EQ(ZQNetWorking::checkhas(doc["a"], "s"), "");
}

} // namespace

namespace {

// The one-pass index finds what the linear lookup finds: the first of a
// repeated key, nothing for a miss or a prefix, and the same over 32 members
// (where it falls back to the linear lookup) and for a value that is no object.
TEST(ReplyReadMembers, FindsWhatTheLinearLookupFinds) {
    // Builds {"k0":0,"k1":1,...,"k39":39}. Its 40 members exceed the limit of 32, and the keys
    // tried below include the first, the last and k40, one past the end.
    std::string wide = "{";
    for (int i = 0; i < 40; ++i) wide += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":" + std::to_string(i);
    wide += "}";
    const char* texts[] = {R"({"totalMoney":5,"getMoney":7,"totalMoney":9,"a":1,"b":2,"":3})", wide.c_str(), "[1,2]"};
    for (const char* text : texts) {
        rapidjson::Document doc;
        ASSERT_TRUE(ReplyRead::parse(doc, std::string(text)));
        // The index is built from a parsed document, so the parse comes first and the document has
        // to outlive the index.
        const ReplyRead::Members m(doc);
        // "total" is a prefix of a real key and "totalMoneyX" extends one, so a comparison that
        // ignored the length would wrongly match either.
        for (const char* key : {"totalMoney", "getMoney", "a", "b", "total", "totalMoneyX", "k0", "k39", "k40", "x"}) {
            const rapidjson::Value* linear = ReplyRead::find(doc, key);
            // This compares addresses, not contents, so both lookups must return the very same
            // member. For the repeated totalMoney that is the 5, whereas across param elements the
            // later one wins.
            EXPECT_EQ(m.find(key, std::strlen(key)), linear) << text << " " << key;
        }
    }
    rapidjson::Document doc;
    ASSERT_TRUE(ReplyRead::parse(doc, std::string(R"({"totalMoney":"12","viewSet":[1]})")));
    const ReplyRead::Members m(doc);
    // The typed readers take the index in place of the document and convert in the same way, so
    // the text "12" still reads as 12.
    EXPECT_EQ(ReplyRead::getInt(m, "totalMoney"), 12);
    EXPECT_EQ(ReplyRead::getArray(m, "viewSet").Size(), 1u);
    EXPECT_FALSE(ReplyRead::has(m, "getMoney"));
}

} // namespace
