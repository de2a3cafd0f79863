/*
 * Generates one page of online players from the room kind and a starting index, without storing
 * any player. The handler checks the index, then builds the body under the mutex that guards the
 * one changeable value, the envelope's code.
 */
#include "testserver/OnlinePages.h"

#include <algorithm>
#include <charconv>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {

std::shared_ptr<OnlinePages> OnlinePages::install(Server& server) {
    std::shared_ptr<OnlinePages> self(new OnlinePages);
    server.setPageHandler("checkPeopleOnline.asp", [self](const Request& r) {
        const std::string minimum = r.value("peopleNumMin");
        int from = 0;
        auto [end, ec] = std::from_chars(minimum.data(), minimum.data() + minimum.size(), from);
        // The whole text must be a number from 0 up that fits an int: an empty value, "5x", "-3"
        // and an overflowing number are all refused.
        if (ec != std::errc() || end != minimum.data() + minimum.size() || from < 0)
            return Reply::envelope("0002", "bad peopleNumMin");
        Reply reply;
        // The code is passed on by reference, so the lock has to last until the body is built.
        std::lock_guard<std::mutex> lock(self->mutex_);
        reply.body = page(r.value("checkType"), from, self->code_);
        return reply;
    });
    return self;
}

void OnlinePages::setCode(std::string code) {
    std::lock_guard<std::mutex> lock(mutex_);
    code_ = std::move(code);
}

std::string OnlinePages::page(const std::string& checkType, int minimum, const std::string& code) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("code");
    w.String(code.c_str());
    w.Key("msg");
    w.String("");
    w.Key("param");
    w.StartArray();
    w.StartObject();
    w.Key("peopleNum");
    w.StartArray();
    const std::string kind = checkType == "1" ? "s" : checkType == "0" ? "m" : "l";
    // Starting at 20 gives indexes 20, 21 and 22; starting at 23 gives none.
    for (int i = minimum; i < std::min(minimum + kPage, kOnline); ++i) {
        w.StartObject();
        w.Key("userName");
        w.String((kind + "player" + std::to_string(i + 1)).c_str());
        w.Key("touxiangCode");
        // The temporary string lives until the end of the statement, by which time the writer has
        // copied it.
        w.String(i == 4 ? kLongHead : std::to_string(i % 12 + 1).c_str());
        w.Key("userCode");
        w.String(std::to_string((kind == "s" ? 300000 : kind == "m" ? 200000 : 400000) + i).c_str());
        w.Key("VIPLevel");
        w.String(std::to_string(i % 6).c_str());
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndArray();
    w.EndObject();
    return buf.GetString();
}

} // namespace testserver
