#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <rapidjson/document.h>

// The one way the game reads server replies, over HTTP and the room socket.
// Every accessor checks the JSON type: a missing member or a wrong type gives
// the field's default. Number fields also take a string holding an integer,
// text fields also take a number (as decimal text); integers are clamped to
// their range. Nothing here can crash on any input.
class ReplyRead {
public:
    // The members of one object, indexed in one pass, for readers that look up
    // many keys (mostly misses) in a big answer: each lookup is then a short
    // probe, not a scan of every member. The object must outlive the index.
    // A repeated key finds its first member, as the linear lookup does.
    class Members {
    public:
        explicit Members(const rapidjson::Value& object);
        // A literal key: its length and compare are known when compiled.
        template <size_t N>
        [[gnu::always_inline]] const rapidjson::Value* find(const char (&key)[N]) const {
            return find(static_cast<const char*>(key), N - 1);
        }
        [[gnu::always_inline]] const rapidjson::Value* find(const char* key, size_t length) const {
            if (!indexed_ || length == 0) return ReplyRead::find(object_, key);
            for (unsigned i = slotOf(key, length); slots_[i]; i = (i + 1) & (kSlots - 1))
                if (slots_[i]->name.GetStringLength() == length &&
                    std::memcmp(slots_[i]->name.GetString(), key, length) == 0)
                    return &slots_[i]->value;
            return nullptr;
        }
        const rapidjson::Value& object() const { return object_; }

    private:
        static constexpr unsigned kSlots = 64;  // a power of two, at least twice the members indexed
        static unsigned slotOf(const char* name, size_t length) {
            return (static_cast<unsigned>(length) * 31u + static_cast<unsigned char>(name[0]) * 7u +
                    static_cast<unsigned char>(name[length - 1])) & (kSlots - 1);
        }
        const rapidjson::Value& object_;
        bool indexed_ = false;  // false: not an object, or too many members (linear lookup)
        const rapidjson::Value::Member* slots_[kSlots] = {};
    };

    // Parses exactly `length` bytes of an HTTP reply as one JSON document
    // (engine::parseJson with the HTTP body cap). False for an empty buffer, a
    // syntax error, a truncated body, bytes after the value or a body over a cap.
    static bool parse(rapidjson::Document& doc, const char* data, size_t length);
    static bool parse(rapidjson::Document& doc, const std::vector<char>& data);
    static bool parse(rapidjson::Document& doc, const std::string& text);

    // The member `key` of `object`; null when `object` is not an object or lacks it.
    static const rapidjson::Value* find(const rapidjson::Value& object, const char* key);
    static bool has(const rapidjson::Value& object, const char* key) { return find(object, key) != nullptr; }
    template <typename Key>
    static const rapidjson::Value* find(const Members& object, const Key& key) { return object.find(key); }
    template <typename Key>
    static bool has(const Members& object, const Key& key) { return object.find(key) != nullptr; }

    // Values. A null value reads as absent.
    static std::string asText(const rapidjson::Value* v, const std::string& fallback = "");
    static int asInt(const rapidjson::Value* v, int fallback = 0);
    static long long asInt64(const rapidjson::Value* v, long long fallback = 0);
    static bool asBool(const rapidjson::Value* v, bool fallback = false);

    // Members, of a value or of an index over one.
    template <typename Object, typename Key>
    static std::string getText(const Object& o, const Key& key, const std::string& fallback = "") {
        return asText(find(o, key), fallback);
    }
    template <typename Object, typename Key>
    static int getInt(const Object& o, const Key& key, int fallback = 0) {
        return asInt(find(o, key), fallback);
    }
    template <typename Object, typename Key>
    static long long getInt64(const Object& o, const Key& key, long long fallback = 0) {
        return asInt64(find(o, key), fallback);
    }
    template <typename Object, typename Key>
    static bool getBool(const Object& o, const Key& key, bool fallback = false) {
        return asBool(find(o, key), fallback);
    }
    // An object or array member, or a shared empty one of that kind.
    template <typename Object, typename Key>
    static const rapidjson::Value& getObject(const Object& o, const Key& key) {
        const rapidjson::Value* v = find(o, key);
        return v && v->IsObject() ? *v : emptyObject();
    }
    template <typename Object, typename Key>
    static const rapidjson::Value& getArray(const Object& o, const Key& key) {
        const rapidjson::Value* v = find(o, key);
        return v && v->IsArray() ? *v : emptyArray();
    }

    // The reply envelope. "code" counts only as a string: a number is never success.
    static std::string code(const rapidjson::Value& reply);
    static bool isSuccess(const rapidjson::Value& reply) { return code(reply) == "0001"; }
    static std::string msg(const rapidjson::Value& reply) { return getText(reply, "msg"); }

    // "param" of an HTTP reply is an array of objects; of a socket reply an
    // object. The other kind reads as an empty one. The explicit forms read the
    // other kind for the replies that send it.
    static const rapidjson::Value& httpParam(const rapidjson::Value& reply) { return getArray(reply, "param"); }
    static const rapidjson::Value& httpParamObject(const rapidjson::Value& reply) { return getObject(reply, "param"); }
    static const rapidjson::Value& socketParam(const rapidjson::Value& reply) { return getObject(reply, "param"); }
    static const rapidjson::Value& socketParamArray(const rapidjson::Value& reply) { return getArray(reply, "param"); }

    // HTTP owners walk "param" in order, a later element overriding an earlier
    // one: the member `key` of the last element that has it, or null.
    static const rapidjson::Value* paramMember(const rapidjson::Value& reply, const char* key);

    static const rapidjson::Value& emptyObject();
    static const rapidjson::Value& emptyArray();
};
