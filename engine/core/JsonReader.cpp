#include "engine/core/JsonReader.h"

#include <utility>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Forwards the parser's events to the document, refusing an array or object
// that would open past the depth cap. The parser stops at the first refusal,
// so its recursion never goes deeper than the cap either.
class DepthLimit {
public:
    explicit DepthLimit(rapidjson::Document& doc) : doc_(doc) {}
    bool tooDeep() const { return tooDeep_; }

    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned u) { return doc_.Uint(u); }
    bool Int64(int64_t i) { return doc_.Int64(i); }
    bool Uint64(uint64_t u) { return doc_.Uint64(u); }
    bool Double(double d) { return doc_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return doc_.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc_.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc_.Key(s, n, copy); }
    bool StartObject() { return open() && doc_.StartObject(); }
    bool EndObject(rapidjson::SizeType n) {
        --depth_;
        return doc_.EndObject(n);
    }
    bool StartArray() { return open() && doc_.StartArray(); }
    bool EndArray(rapidjson::SizeType n) {
        --depth_;
        return doc_.EndArray(n);
    }

private:
    bool open() {
        if (++depth_ <= kMaxJsonDepth) return true;
        tooDeep_ = true;
        return false;
    }

    rapidjson::Document& doc_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
};

template <unsigned Flags>
struct Parse {
    const char* data;
    std::size_t length;
    DepthLimit* limit;
    rapidjson::ParseResult result;
    bool stoppedAtNul = false;

    bool operator()(rapidjson::Document&) {
        rapidjson::MemoryStream stream(data, length);
        rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>> reader;
        result = reader.Parse<Flags>(stream, *limit);
        // The stream reads a NUL as its end: a raw NUL after the value ends a
        // parse early that is otherwise fine (inside a value it is an error).
        stoppedAtNul = !result.IsError() && stream.Tell() != length;
        return !result.IsError() && !stoppedAtNul;
    }
};

} // namespace

bool parseJson(rapidjson::Document& doc, const char* source, const char* data, std::size_t length,
               std::size_t maxBytes, JsonSyntax syntax, std::string* why) {
    auto fail = [why](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    if (doc.GetAllocator().Size() == 0) {
        doc.SetNull();  // a fresh document: nothing to free
    } else {
        rapidjson::Document fresh;
        doc.Swap(fresh);  // the old value and its pool go with `fresh`
    }
    if (!data || length == 0) return fail("empty");
    if (length > maxBytes) {
        log("JSON from %s refused: over the cap of %zu bytes", source, maxBytes);
        return fail("over the size cap");
    }
    DepthLimit limit(doc);
    rapidjson::ParseResult result;
    bool nul = false;
    if (syntax == JsonSyntax::NanAndInfinity) {
        Parse<rapidjson::kParseNanAndInfFlag> parse{data, length, &limit, {}, false};
        doc.Populate(parse);
        result = parse.result;
        nul = parse.stoppedAtNul;
    } else {
        Parse<rapidjson::kParseDefaultFlags> parse{data, length, &limit, {}, false};
        doc.Populate(parse);
        result = parse.result;
        nul = parse.stoppedAtNul;
    }
    if (!result.IsError() && !nul) return true;
    doc.SetNull();
    if (limit.tooDeep()) {
        log("JSON from %s refused: nested deeper than the cap of %zu levels", source, kMaxJsonDepth);
        return fail("nested too deep");
    }
    if (nul) return fail("a NUL byte");
    return fail(std::string(rapidjson::GetParseError_En(result.Code())) + " at " + std::to_string(result.Offset()));
}

} // namespace engine
