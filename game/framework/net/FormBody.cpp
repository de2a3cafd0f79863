/*
 * Appends one pair per call, with first_ keeping the "&" off the front: a=1, then a=1&b=2.
 */
#include "game/framework/net/FormBody.h"

#include "game/framework/net/ZQNetWorking.h"

FormBody& FormBody::add(const std::string& key, const std::string& value) {
    if (!first_) body_ += '&';
    first_ = false;
    body_ += key;
    body_ += '=';
    body_ += ZQNetWorking::UrlEncode(value);
    return *this;
}
