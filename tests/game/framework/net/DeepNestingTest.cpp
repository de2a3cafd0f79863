/*
 * Feeds JSON and property-list text to the engine's and the game's readers and checks that
 * excessive depth, excessive size and malformed text are refused. Two generators build text of a
 * chosen depth, and the fixture writes it to the writable path for the readers that load files.
 * One test runs a table of JSON readers and compares each result with the captured log. The tests
 * without the fixture call engine::parseJson directly to pin the exact limits and the state of the
 * document after a refusal.
 */
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Settings.h"
#include "engine/update/Manifest.h"
#include "engine/widgets/LayoutLoader.h"
#include "game/framework/net/ReplyRead.h"
#include "game/lobby/LobbyRules.h"
#include "game/slot/LevelPreload.h"
#include "tests/support/EngineTest.h"

namespace {

// At this depth the array text is 400,000 bytes, which is under 1,048,576, so depth has to stop
// it. The object text is 1,200,001 bytes, which is over.
constexpr int kDeep = 200000;

std::string nestedArrays(int n) { return std::string(n, '[') + std::string(n, ']'); }

// A member needs a value, so the innermost object holds the number 1. For n = 2 the result is
// {"a":{"a":1}}.
std::string nestedObjects(int n) {
    std::string text;
    // Each level costs five opening bytes and one closing byte, and the final digit adds one. The
    // cast comes first so that the product is computed in size_t.
    text.reserve(static_cast<size_t>(n) * 6 + 1);
    for (int i = 0; i < n; ++i) text += "{\"a\":";
    text += "1";
    text.append(static_cast<size_t>(n), '}');
    return text;
}

class DeepNesting : public EngineTest {
protected:
    // The temporary stream is destroyed at the end of its statement, so the file is flushed and
    // closed before the caller gets the path. Writing to a name again replaces the old content.
    std::string write(const std::string& name, const std::string& text) {
        std::string path = writablePath() + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

// Every reader of JSON text refuses 200,000 nested arrays and objects (the
// recursive parser used to overflow the stack near 140,000) and says why in
// one line that names the source and the cap, never the content.
TEST_F(DeepNesting, EveryReaderRefusesTheTextAndNamesTheCap) {
    // Puts readers with different signatures behind one bool call. The source text becomes part of
    // the expected log line, so it must match the reader's own wording exactly.
    struct Reader {
        const char* source;  // as the log names it
        std::function<bool(const std::string&)> accepts;
    };
    const std::vector<Reader> readers = {
        {"HTTP reply",
         [](const std::string& t) {
             rapidjson::Document doc;
             return ReplyRead::parse(doc, t);
         }},
        {"socket frame",
         [](const std::string& t) {
             rapidjson::Document doc;
             return engine::parseJson(doc, "socket frame", t, engine::kMaxSocketFrameBytes);
         }},
        {"manifest",
         [](const std::string& t) {
             engine::Manifest m;
             std::string error;
             return engine::Manifest::parse(t.data(), t.size(), true, m, error);
         }},
        {"layout", [this](const std::string& t) { return engine::LayoutLoader::loadNode(write("deep.json", t)) != nullptr; }},
        {"settings", [this](const std::string& t) { return engine::Settings::load(write("settings.json", t)); }},
        {"key-value store",
         [this](const std::string& t) {
             write(engine::KeyValueStore::kFileName, "{\"kept\":1}");
             write(engine::KeyValueStore::kFileName, t);
             engine::KeyValueStore store(writablePath());
             // The store gives no result for loading, so acceptance is judged by its keys. "a" is
             // the outermost key of the object text.
             return store.has("a") || store.has("kept");
         }},
        {"level table",
         [](const std::string& t) {
             std::vector<PreloadItem> items;
             std::string error;
             return LevelPreload::parseCommon(t, items, error);
         }},
        {"room list", [](const std::string& t) { return LobbyRules::readRoomList(t).has_value(); }},
    };
    const std::vector<std::pair<const char*, std::string>> texts = {{"arrays", nestedArrays(kDeep)},
                                                                     {"objects", nestedObjects(kDeep)}};
    for (const auto& [kind, text] : texts)
        for (const Reader& r : readers) {
            // A new capture for each reader and text keeps a line logged by an earlier reader from
            // satisfying this check.
            engine::LogCapture log;
            EXPECT_FALSE(r.accepts(text)) << r.source << ", " << kind;
            // The objects are over the file cap of the file readers before they are too deep.
            const std::string refused = std::string("JSON from ") + r.source + " refused: ";
            EXPECT_TRUE(log.contains(refused + "nested deeper than the cap of 64 levels") ||
                        log.contains(refused + "over the cap of 1048576 bytes"))
                << r.source << ", " << kind << ":\n"
                << log.text();
            // Four brackets in a row, or one object opening inside another, would show up even if
            // a short excerpt of the text had been logged.
            EXPECT_FALSE(log.contains("[[[[") || log.contains("{\"a\":{")) << r.source << " logged the content";
        }
}

// The property-list reader's XML parser stops at its own depth limit, and the
// conversion to values follows only what it kept.
TEST_F(DeepNesting, PropertyListRefusesDeepDictionaries) {
    std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < kDeep; ++i) text += "<dict><key>a</key>";
    text += "<string>x</string>";
    for (int i = 0; i < kDeep; ++i) text += "</dict>";
    text += "</plist>";
    // An empty result also rules out a partial one: keeping just the outermost dictionary would
    // leave the key "a" in the map.
    EXPECT_TRUE(engine::FileUtils::instance().readPropertyList(write("deep.plist", text)).empty());
}

TEST(JsonReader, DepthCapIsExactAndSizeCapRefusesBeforeParsing) {
    rapidjson::Document doc;
    EXPECT_TRUE(engine::parseJson(doc, "test", nestedArrays(64), engine::kMaxJsonFileBytes));
    EXPECT_TRUE(doc.IsArray());
    EXPECT_FALSE(engine::parseJson(doc, "test", nestedArrays(65), engine::kMaxJsonFileBytes));
    // The same document held an array after the accepted call, so this shows that a refusal clears
    // the old value instead of leaving it to be read as the new one.
    EXPECT_TRUE(doc.IsNull());
    // The number in the innermost object does not count as a level: 64 objects around it still
    // pass.
    EXPECT_TRUE(engine::parseJson(doc, "test", nestedObjects(64), engine::kMaxJsonFileBytes));
    EXPECT_FALSE(engine::parseJson(doc, "test", nestedObjects(65), engine::kMaxJsonFileBytes));

    // Two bytes, 100 letters and two more bytes make 104. A cap of 104 accepts the text and a cap
    // of 103 refuses it, so the cap is inclusive.
    const std::string big = "[\"" + std::string(100, 'x') + "\"]";
    engine::LogCapture log;
    EXPECT_TRUE(engine::parseJson(doc, "test", big, big.size()));
    EXPECT_FALSE(engine::parseJson(doc, "small source", big, big.size() - 1));
    EXPECT_TRUE(log.contains("JSON from small source refused: over the cap of 103 bytes"));
    EXPECT_FALSE(log.contains("xxxx"));
}

TEST(JsonReader, TextThatIsNotOneValueIsRefused) {
    // The two texts with a NUL are built with explicit lengths. Without them the first would end
    // at the NUL and become "{}", which is valid JSON.
    const std::vector<std::string> bad = {"", "{", "{} {}", std::string("{}\0 ", 4), std::string("[\"a\0\"]", 6),
                                          "NaN"};
    for (const std::string& t : bad) {
        rapidjson::Document doc;
        EXPECT_FALSE(engine::parseJson(doc, "test", t, engine::kMaxJsonFileBytes)) << t;
        EXPECT_TRUE(doc.IsNull());
    }
    rapidjson::Document doc;
    // NaN is accepted here because the caller asks for that syntax. With the default syntax the
    // bare NaN in the list above is refused.
    EXPECT_TRUE(engine::parseJson(doc, "test", std::string("{\"a\":NaN}"), engine::kMaxJsonFileBytes,
                                  engine::JsonSyntax::NanAndInfinity));
    // Whitespace around the single value is allowed, unlike a second value or a NUL after it.
    EXPECT_TRUE(engine::parseJson(doc, "test", std::string(" {\"a\":[1,2]} \n"), engine::kMaxJsonFileBytes));
    EXPECT_EQ(doc["a"].Size(), 2u);
}

} // namespace
