#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// MD5 message digest (RFC 1321), computed by the engine's OpenSSL digest. Used for
// request signatures, which the server checks against the same function.
class Md5 {
public:
    using Digest = std::array<uint8_t, 16>;

    static Digest digest(std::string_view data);
    // The digest as 32 lower-case hexadecimal characters.
    static std::string hex(std::string_view data);
};
