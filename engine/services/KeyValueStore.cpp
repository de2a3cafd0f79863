/*
 * Keeps settings in memory as a map of typed values and moves them to and from one JSON file.
 * Opening a folder replaces the map with what its file holds; getters and setters then touch
 * memory only, and a change marks the map dirty. The disk is written only when a flush serialises
 * the whole map, so closing or reopening before a flush loses the changes. The process-wide store
 * is also driven by an engine reset hook, which opens and closes it around a reset.
 */
#include "engine/services/KeyValueStore.h"

#include <cstdio>
#include <utility>
#include <sys/stat.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Engine.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"

namespace engine {
namespace {

// Separate from `instance()` so that the reset hook can reach the store without triggering the
// lazy open there.
KeyValueStore& shared() {
    static KeyValueStore store;
    return store;
}

// After FileUtils (its writable path), before everything that reads settings.
ResetHook resetHook(
    -90, [](const EnginePaths& paths) { shared().open(paths.writablePath); }, [] { shared().close(); });

// The file holds one JSON object; each member's JSON type is its value's type
// (true/false, an integer, a number with a fraction or exponent, a string).
// Non-finite floats are written as NaN/Infinity, which the reader accepts.
bool parseValues(const std::string& text, ValueMap& out) {
    rapidjson::Document doc;
    if (!parseJson(doc, "key-value store", text, kMaxJsonFileBytes, JsonSyntax::NanAndInfinity) || !doc.IsObject())
        return false;
    // Returning false midway leaves `out` half filled, so the caller must drop it. An integer
    // outside the int range is neither IsInt nor IsDouble: a member such as 3000000000 rejects the
    // whole file.
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const auto& v = it->value;
        // Built with its length, so a name with an embedded NUL stays whole. A repeated name
        // overwrites the earlier value: {"a":1,"a":2} yields 2.
        std::string key(it->name.GetString(), it->name.GetStringLength());
        if (v.IsBool())
            out[key] = Value(v.GetBool());
        else if (v.IsInt())
            out[key] = Value(v.GetInt());
        else if (v.IsDouble())
            out[key] = Value(v.GetDouble());
        else if (v.IsString())
            out[key] = Value(std::string(v.GetString(), v.GetStringLength()));
        else
            return false; // nothing we write: not our file, or a damaged one
    }
    return true;
}

std::string serialise(const ValueMap& values) {
    rapidjson::StringBuffer buf;
    // Without the NaN/Infinity flag the writer refuses a non-finite number after the colon is
    // already out, which would leave broken JSON.
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteNanAndInfFlag>
        w(buf);
    w.StartObject();
    for (const auto& [key, v] : values) {
        w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        switch (v.getType()) {
        case Value::Type::Bool: w.Bool(v.asBool()); break;
        case Value::Type::Int: w.Int(v.asInt()); break;
        // RapidJSON writes 2.0 as "2.0", not "2", so a whole-numbered float is read back as a
        // float and not as an integer.
        case Value::Type::Float: w.Double(v.asDouble()); break;
        default: {
            std::string s = v.asString();
            w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
        }
        }
    }
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

} // namespace

KeyValueStore& KeyValueStore::instance() {
    KeyValueStore& store = shared();
    // Also true after a `close()`, so the next use reads the file again. With no writable path the
    // store is returned closed: it still takes values in memory, but `flush()` fails and a later
    // open discards them.
    if (!store.isOpen()) {
        std::string folder = FileUtils::instance().writablePath();
        if (!folder.empty()) store.open(folder);
    }
    return store;
}

void KeyValueStore::open(const std::string& folder) {
    // Empties the map first, because `load()` leaves it alone when there is no usable file;
    // otherwise values of the previous folder would show through.
    close();
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    file_ = dir + kFileName;
    // Set whatever `load()` finds, so that a first run with no file can still flush and create
    // one.
    open_ = true;
    load();
}

void KeyValueStore::close() {
    open_ = false;
    dirty_ = false;
    file_.clear();
    values_.clear();
}

void KeyValueStore::load() {
    struct stat st;
    if (::stat(file_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return; // first run: nothing stored yet
    FILE* f = std::fopen(file_.c_str(), "rb");
    if (!f) return;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // fread returns 0 both at the end and on an error, so this check tells a complete text from a
    // truncated one. It must come before fclose.
    bool readOk = !std::ferror(f);
    std::fclose(f);
    // Parsed into a separate map, so a file that fails halfway contributes no values at all.
    ValueMap parsed;
    if (readOk && parseValues(text, parsed)) {
        values_ = std::move(parsed);
        return;
    }
    // Keep the bad file for inspection and start from the defaults.
    std::string aside = file_ + ".damaged";
    bool moved = std::rename(file_.c_str(), aside.c_str()) == 0;
    // The temporary string behind c_str() lives until the end of this full expression, so the
    // pointer is valid throughout the call.
    log("key-value store: %s is damaged, %s; using defaults", file_.c_str(),
        moved ? ("set aside as " + aside).c_str() : "could not set it aside");
}

// The pointer leads into `values_`; use it before the map is changed or closed.
const Value* KeyValueStore::find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

// The default stands in for a missing key only. A value stored with another type goes through
// Value's own conversion, as in the other getters.
bool KeyValueStore::getBool(const std::string& key, bool defaultValue) const {
    const Value* v = find(key);
    return v ? v->asBool() : defaultValue;
}

int KeyValueStore::getInt(const std::string& key, int defaultValue) const {
    const Value* v = find(key);
    return v ? v->asInt() : defaultValue;
}

float KeyValueStore::getFloat(const std::string& key, float defaultValue) const {
    const Value* v = find(key);
    return v ? v->asFloat() : defaultValue;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& defaultValue) const {
    const Value* v = find(key);
    return v ? v->asString() : defaultValue;
}

void KeyValueStore::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    // Storing an equal value leaves `dirty_` alone, which spares the next flush a needless write.
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    dirty_ = true;
}

void KeyValueStore::setBool(const std::string& key, bool value) { set(key, Value(value)); }
void KeyValueStore::setInt(const std::string& key, int value) { set(key, Value(value)); }
void KeyValueStore::setFloat(const std::string& key, float value) { set(key, Value(value)); }
void KeyValueStore::setString(const std::string& key, const std::string& value) { set(key, Value(value)); }

bool KeyValueStore::has(const std::string& key) const { return find(key) != nullptr; }

void KeyValueStore::remove(const std::string& key) {
    if (values_.erase(key) > 0) dirty_ = true;
}

bool KeyValueStore::flush() {
    if (!open_) {
        log("key-value store: flush with no folder set");
        return false;
    }
    if (!dirty_) return true;
    if (!FileUtils::instance().writeText(file_, serialise(values_))) {
        log("key-value store: could not write %s", file_.c_str());
        return false;
    }
    // Cleared only after a successful write, so a failed flush can simply be called again.
    dirty_ = false;
    return true;
}

} // namespace engine
