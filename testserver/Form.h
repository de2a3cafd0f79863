#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace testserver {

struct FormPair {
    std::string key;
    std::string value;
    bool operator==(const FormPair& o) const { return key == o.key && value == o.value; }
};

// "%XX" becomes its byte and, in form values, "+" a space. A "%" without two
// hex digits stays as it is.
std::string percentDecode(std::string_view text, bool plusIsSpace);
// key=value pairs joined by "&", in order; a pair without "=" has an empty value.
std::vector<FormPair> decodeForm(std::string_view body);
// Lower-case hex MD5, as the game signs requests.
std::string md5Hex(std::string_view text);

} // namespace testserver
