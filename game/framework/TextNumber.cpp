/*
 * Reads an int from the start of a text, gathering the digits in 64 bits and clamping at the end.
 */
#include "game/framework/TextNumber.h"

#include <climits>
#include <cstdint>

int parseIntClamped(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(INT_MAX) + 1) value = int64_t(INT_MAX) + 1; // keeps growing bounded
    }
    // The cap of 2147483648 is the magnitude of INT_MIN, so it is valid only with a minus sign.
    if (negative) return value > int64_t(INT_MAX) ? INT_MIN : int(-value);
    return value > INT_MAX ? INT_MAX : int(value);
}
