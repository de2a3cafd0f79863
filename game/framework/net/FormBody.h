#pragma once
#include <string>

// Builds a form body: key=value pairs joined by "&", in the order added. Keys
// are written as given; every value is percent-encoded once here
// (ZQNetWorking::UrlEncode), so callers pass raw values and never pre-encode.
class FormBody {
public:
    FormBody& add(const std::string& key, const std::string& value);
    FormBody& add(const std::string& key, const char* value) { return add(key, std::string(value ? value : "")); }
    FormBody& add(const std::string& key, long long value) { return add(key, std::to_string(value)); }
    FormBody& add(const std::string& key, int value) { return add(key, std::to_string(value)); }

    const std::string& str() const { return body_; }
    const char* c_str() const { return body_.c_str(); }
    bool empty() const { return body_.empty(); }

private:
    std::string body_;
    bool first_ = true;
};
