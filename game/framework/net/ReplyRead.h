#pragma once
#include <cstddef>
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
    // Parses exactly `length` bytes of an HTTP reply as one JSON document
    // (engine::parseJson with the HTTP body cap). False for an empty buffer, a
    // syntax error, a truncated body, bytes after the value or a body over a cap.
    static bool parse(rapidjson::Document& doc, const char* data, size_t length);
    static bool parse(rapidjson::Document& doc, const std::vector<char>& data);
    static bool parse(rapidjson::Document& doc, const std::string& text);

    // The member `key` of `object`; null when `object` is not an object or lacks it.
    static const rapidjson::Value* find(const rapidjson::Value& object, const char* key);
    static bool has(const rapidjson::Value& object, const char* key) { return find(object, key) != nullptr; }

    // Values. A null value reads as absent.
    static std::string asText(const rapidjson::Value* v, const std::string& fallback = "");
    static int asInt(const rapidjson::Value* v, int fallback = 0);
    static long long asInt64(const rapidjson::Value* v, long long fallback = 0);
    static bool asBool(const rapidjson::Value* v, bool fallback = false);

    // Members.
    static std::string getText(const rapidjson::Value& o, const char* key, const std::string& fallback = "") {
        return asText(find(o, key), fallback);
    }
    static int getInt(const rapidjson::Value& o, const char* key, int fallback = 0) {
        return asInt(find(o, key), fallback);
    }
    static long long getInt64(const rapidjson::Value& o, const char* key, long long fallback = 0) {
        return asInt64(find(o, key), fallback);
    }
    static bool getBool(const rapidjson::Value& o, const char* key, bool fallback = false) {
        return asBool(find(o, key), fallback);
    }
    // An object or array member, or a shared empty one of that kind.
    static const rapidjson::Value& getObject(const rapidjson::Value& o, const char* key);
    static const rapidjson::Value& getArray(const rapidjson::Value& o, const char* key);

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
