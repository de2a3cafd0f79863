#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/net/NetLimits.h"

namespace engine {

// The one way the engine and the game parse JSON text. Every reader (replies,
// socket frames, manifests, layouts, settings, tables, the key-value store)
// goes through parseJson, so no text can exhaust the stack or memory:
//  - nesting deeper than kMaxJsonDepth stops the parse (the parser's own
//    recursion is bounded by the same count), so any later recursive walk of
//    the value (CopyFrom, Accept/Writer) is bounded too;
//  - a text longer than the caller's cap is refused before it is parsed.
// Over a cap the text counts as invalid JSON: the caller takes its path for a
// body that is not JSON. One log line names the source and the cap, never the
// content. The document is replaced by a fresh one (its own memory pool), so a
// long-lived document does not grow with every parse.
constexpr std::size_t kMaxJsonDepth = 64;

// Files the game ships or a hot update can replace (layouts, tables, settings,
// the key-value store). The biggest shipped one is about 22 KB.
constexpr std::size_t kMaxJsonFileBytes = 1024 * 1024;

enum class JsonSyntax {
    Standard,
    NanAndInfinity,  // also NaN / Infinity / -Infinity (the key-value store writes them)
};

// Parses exactly `length` bytes as one JSON value into `doc`. False (and a
// null `doc`) for an empty text, a syntax error, bytes after the value, a raw
// NUL, nesting over kMaxJsonDepth or a text over `maxBytes`. `source` names the
// text in the log ("HTTP reply", "layout", "socket frame", ...). `why`, when
// given, receives what was wrong (for readers that report it themselves).
bool parseJson(rapidjson::Document& doc, const char* source, const char* data, std::size_t length,
               std::size_t maxBytes, JsonSyntax syntax = JsonSyntax::Standard, std::string* why = nullptr);
inline bool parseJson(rapidjson::Document& doc, const char* source, const std::string& text, std::size_t maxBytes,
                      JsonSyntax syntax = JsonSyntax::Standard, std::string* why = nullptr) {
    return parseJson(doc, source, text.data(), text.size(), maxBytes, syntax, why);
}
inline bool parseJson(rapidjson::Document& doc, const char* source, const std::vector<char>& data,
                      std::size_t maxBytes, JsonSyntax syntax = JsonSyntax::Standard) {
    return parseJson(doc, source, data.data(), data.size(), maxBytes, syntax);
}

} // namespace engine
