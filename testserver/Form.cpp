/*
 * Decodes form bodies and computes hex MD5 text, with no state kept between calls. decodeForm cuts
 * the body at "&" and "=" first and runs percentDecode on the parts afterwards, so an encoded
 * separator inside a value does not split it.
 */
#include "testserver/Form.h"

#include <openssl/evp.h>

namespace testserver {
namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::string percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Decoded output is not scanned again: "%2541" becomes "%41", and "%2B" stays a plus even
        // when plusIsSpace is set.
        if (c == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

std::vector<FormPair> decodeForm(std::string_view body) {
    std::vector<FormPair> pairs;
    size_t start = 0;
    // After a trailing "&", start equals body.size(), which substr still accepts. Empty pieces are
    // skipped, so "a=1&&b" gives ("a", "1") and ("b", "").
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view piece = body.substr(start, end - start);
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            FormPair p;
            // Without "=", eq is npos and the whole piece is the key. Only the first "=" splits:
            // "a=b=c" has the value "b=c".
            p.key = percentDecode(piece.substr(0, eq), true);
            if (eq != std::string_view::npos) p.value = percentDecode(piece.substr(eq + 1), true);
            pairs.push_back(std::move(p));
        }
        start = end + 1;
    }
    return pairs;
}

std::string md5Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        // The high half comes first, so byte 0x3f gives "3f" and the 16 digest bytes give 32
        // characters.
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

} // namespace testserver
