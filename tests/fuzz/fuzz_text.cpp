// Form-value encoding and the number formatters over any text. The encoding is
// checked to decode back to the input; the first byte picks the formatter's
// width and comma flag.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/framework/SlotFunction.h"
#include "game/framework/TextNumber.h"
#include "game/framework/net/ZQNetWorking.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Encodes the input with UrlEncode and takes it back through a strict local decoder, which aborts
// on an unescaped reserved byte or a malformed escape. The number formatters then run with their
// results dropped, so for them a run only shows that they return.
bool isPlain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("-_.~", c);
}

// Right only for 0-9 and A-F, which decode checks first: 'C' gives 2 + 10 = 12.
int hexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

std::string decode(const std::string& encoded) {
    std::string out;
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c != '%') {
            // strchr also matches the closing zero of its string, so isPlain accepts a zero byte
            // and it needs its own test.
            fuzz::check(c != '\0' && isPlain(c), "only unreserved characters go unencoded");
            out += c;
            continue;
        }
        fuzz::check(i + 2 < encoded.size(), "a percent sign has two digits");
        const char hi = encoded[i + 1], lo = encoded[i + 2];
        fuzz::check(std::strchr("0123456789ABCDEF", hi) && std::strchr("0123456789ABCDEF", lo) && hi && lo,
                    "upper-case hex digits");
        // "%2F" gives 2 * 16 + 15 = 47, the slash.
        out += static_cast<char>(hexValue(hi) * 16 + hexValue(lo));
        i += 2;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Frame mainLoop;
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::check(decode(ZQNetWorking::UrlEncode(text)) == text, "the form encoding decodes to its input");

    const int n = parseIntClamped(text);
    // The first byte stays part of the text too. 0x85 is 133: width 133 % 12 = 1, comma on.
    const int width = size ? data[0] % 12 : 3;
    const bool comma = size && (data[0] & 0x80);
    SlotFunction::convertEnNub(text);
    SlotFunction::convertEnNub(n);
    SlotFunction::convertEnNubLen(n, width, comma);
    SlotFunction::convertEnNubLen(text, width, comma);
    SlotFunction::convertStrShot(n, comma);
    SlotFunction::convertStrShot(text, comma);
    SlotFunction::convertTime(n);
    SlotFunction::convertToString(n);
    return 0;
}
