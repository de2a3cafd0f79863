#pragma once
#include <string_view>

// The checked text-to-integer conversion of the game: optional leading blanks,
// an optional sign, then the leading digits; 0 when there are none. Values
// beyond the int range are clamped to it instead of overflowing.
int parseIntClamped(std::string_view text);
