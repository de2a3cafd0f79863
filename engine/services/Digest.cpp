/*
 * Computes an MD5 digest with a single OpenSSL call and spells its 16 bytes out as hexadecimal
 * text.
 */
#include "engine/services/Digest.h"

#include <openssl/evp.h>

namespace engine {

Md5Digest md5(std::string_view data) {
    Md5Digest out{};
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_md5(), nullptr);
    return out;
}

std::string md5Hex(std::string_view data) {
    static const char kDigits[] = "0123456789abcdef";
    const Md5Digest d = md5(data);
    std::string s(d.size() * 2, '0');
    for (size_t i = 0; i < d.size(); ++i) {
        // High four bits first: byte 0xA5 becomes "a5".
        s[i * 2] = kDigits[d[i] >> 4];
        s[i * 2 + 1] = kDigits[d[i] & 15];
    }
    return s;
}

} // namespace engine
