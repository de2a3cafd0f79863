#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// MD5 through OpenSSL: request signatures and hot-update checksums use the same digest.
using Md5Digest = std::array<uint8_t, 16>;

Md5Digest md5(std::string_view data);
// The digest as 32 lower-case hexadecimal characters.
std::string md5Hex(std::string_view data);

} // namespace engine
