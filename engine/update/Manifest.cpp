/*
 * Turns the bytes of a JSON manifest into a checked structure, and orders dotted version strings.
 * Parsing fills the result as it goes and stops at the first problem with an error text, so after
 * a failure the result may be partly filled and must not be used. The version is required, the
 * other top-level texts and the search paths are optional, and the asset list is required only
 * when the caller asks for it. The comparison works on plain strings and needs no parsed manifest.
 */
#include "engine/update/Manifest.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <rapidjson/document.h>

#include "engine/core/JsonReader.h"

namespace engine {
namespace {

// A missing key counts as success and leaves `out` as it was, whereas a present null or number is
// an error.
bool optionalText(const rapidjson::Value& obj, const char* key, std::string& out, std::string& error) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return true;
    if (!it->value.IsString()) {
        error = std::string("\"") + key + "\" is not a text";
        return false;
    }
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// The cast matters: isxdigit is undefined for the negative values a plain char can hold.
bool isMd5(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Empty parts are kept, so "1..2" gives "1", "" and "2", and an empty string gives one empty part.
std::vector<std::string> splitDots(const std::string& v) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t dot = v.find('.', start);
        parts.push_back(v.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

// The whole part must be digits that fit 64 bits. "12a" stops early, "-1" has no valid start and
// an overlong number overflows; each returns false, and the caller then compares as text.
bool asNumber(const std::string& s, uint64_t& n) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace

bool Manifest::parse(const char* data, size_t length, bool requireAssets, Manifest& out, std::string& error) {
    // A reused `out` would otherwise keep old assets and search paths, since both are only added
    // to below.
    out = {};
    rapidjson::Document doc;
    if (!parseJson(doc, "manifest", data, length, kMaxHttpBodyBytes) || !doc.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    auto version = doc.FindMember("version");
    if (version == doc.MemberEnd() || !version->value.IsString() || version->value.GetStringLength() == 0) {
        error = "no \"version\"";
        return false;
    }
    out.version.assign(version->value.GetString(), version->value.GetStringLength());
    if (!optionalText(doc, "packageUrl", out.packageUrl, error) ||
        !optionalText(doc, "remoteManifestUrl", out.remoteManifestUrl, error) ||
        !optionalText(doc, "remoteVersionUrl", out.remoteVersionUrl, error))
        return false;

    auto paths = doc.FindMember("searchPaths");
    if (paths != doc.MemberEnd()) {
        if (!paths->value.IsArray()) {
            error = "\"searchPaths\" is not an array";
            return false;
        }
        for (const auto& p : paths->value.GetArray()) {
            if (!p.IsString()) {
                error = "\"searchPaths\" holds a non-text";
                return false;
            }
            out.searchPaths.emplace_back(p.GetString(), p.GetStringLength());
        }
    }

    auto assets = doc.FindMember("assets");
    if (assets == doc.MemberEnd()) {
        if (requireAssets) {
            error = "no \"assets\"";
            return false;
        }
        return true;
    }
    if (!assets->value.IsObject()) {
        error = "\"assets\" is not an object";
        return false;
    }
    // Tells an empty "assets" object, which is accepted, from an absent one; the map is empty in
    // both cases.
    out.hasAssets = true;
    for (const auto& m : assets->value.GetObject()) {
        std::string path(m.name.GetString(), m.name.GetStringLength());
        const auto& a = m.value;
        if (!a.IsObject()) {
            error = "an asset is not an object";
            return false;
        }
        Asset asset;
        auto size = a.FindMember("size");
        // IsUint64 turns down negative numbers and fractions, so -1 and 1.5 fail while 0 passes.
        if (size == a.MemberEnd() || !size->value.IsUint64()) {
            error = "an asset has no valid \"size\"";
            return false;
        }
        asset.size = size->value.GetUint64();
        auto md5 = a.FindMember("md5");
        if (md5 == a.MemberEnd() || !md5->value.IsString()) {
            error = "an asset has no \"md5\"";
            return false;
        }
        asset.md5.assign(md5->value.GetString(), md5->value.GetStringLength());
        if (!isMd5(asset.md5)) {
            error = "an asset's \"md5\" is not 32 hex digits";
            return false;
        }
        // Brings the digits to one case, so that equal digests are equal strings whichever case
        // the manifest used.
        std::transform(asset.md5.begin(), asset.md5.end(), asset.md5.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        auto compressed = a.FindMember("compressed");
        if (compressed != a.MemberEnd()) {
            if (!compressed->value.IsBool()) {
                error = "an asset's \"compressed\" is not a boolean";
                return false;
            }
            asset.compressed = compressed->value.GetBool();
        }
        // Reached only with a fully checked asset. If a path occurs twice, the later entry
        // replaces the earlier one.
        out.assets[path] = asset;
    }
    return true;
}

// The first differing part decides. "1.2" is below "1.10" because 2 < 10, and "1" equals "1.0"
// because the missing part becomes "0". "1.2b" is above "1.10": "2b" is no number, so the parts
// are compared as text and '2' sorts after '1'.
int Manifest::compareVersions(const std::string& a, const std::string& b) {
    auto pa = splitDots(a);
    auto pb = splitDots(b);
    size_t n = std::max(pa.size(), pb.size());
    for (size_t i = 0; i < n; ++i) {
        std::string x = i < pa.size() ? pa[i] : "0";
        std::string y = i < pb.size() ? pb[i] : "0";
        uint64_t nx = 0, ny = 0;
        if (asNumber(x, nx) && asNumber(y, ny)) {
            if (nx != ny) return nx < ny ? -1 : 1;
        } else if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

} // namespace engine
