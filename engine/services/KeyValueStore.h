#pragma once
#include <string>

#include "engine/core/Value.h"

namespace engine {

// Small persistent settings: bool, integer, float and text values by key.
//
// Kept in memory and written to "keyvalues.json" in its folder only by
// `flush()` (temporary file, then rename). A file that cannot be read back is
// renamed to "keyvalues.json.damaged" and the store starts empty, so every
// getter gives its default.
class KeyValueStore {
public:
    static constexpr const char* kFileName = "keyvalues.json";

    // The process-wide store. Opens the writable path's file on first use
    // unless `open` was called; the engine reset reopens it from the test's folder.
    static KeyValueStore& instance();

    KeyValueStore() = default;
    explicit KeyValueStore(const std::string& folder) { open(folder); }
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Drops unsaved changes and reads the file of `folder` (a trailing "/" is
    // optional).
    void open(const std::string& folder);
    // Forgets everything without writing; the next use of the process-wide
    // store reopens it.
    void close();
    bool isOpen() const { return open_; }
    const std::string& filePath() const { return file_; }

    bool getBool(const std::string& key, bool defaultValue = false) const;
    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.f) const;
    std::string getString(const std::string& key, const std::string& defaultValue = {}) const;

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    bool has(const std::string& key) const;
    void remove(const std::string& key);

    // Writes the values when anything changed since the last write. False when
    // the file could not be written (the previous file is then untouched).
    bool flush();

private:
    const Value* find(const std::string& key) const;
    void set(const std::string& key, Value value);
    void load();

    bool open_ = false;
    bool dirty_ = false;
    std::string file_;
    ValueMap values_;
};

} // namespace engine
