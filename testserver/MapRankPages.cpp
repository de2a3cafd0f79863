/*
 * Answers the map progress page and the ranking page from one locked state that tests adjust
 * through the setters. Progress is a JSON text sent as it stands, unless the account has been
 * given more open levels than the text says; then it is parsed and its "checkpoint" replaced.
 * Rankings are generated from the row number on each request, so no rows are stored. The progress
 * page needs just a user code, while the ranking page needs a valid signature.
 */
#include "testserver/MapRankPages.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <rapidjson/document.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "testserver/PanelPages.h"

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void str(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

struct Kind {
    const char* prefix;  // user codes and names of the kind's rows
    long long first;     // the best amount; each next row has less
};
// Head codes of one or two characters, and one long code that "TXImag/" serves.
const char* headOf(int row) {
    // Rows repeat the list after twelve; row 3 is the one with the long code. The row must not be
    // negative, which setRows() sees to.
    static const char* const heads[] = {"1", "12", "3", "100001", "5", "6", "7", "8", "9", "10", "11", "2"};
    return heads[row % 12];
}
} // namespace

struct MapRankPages::State {
    mutable std::mutex mutex;
    std::string progress = kProgress;
    std::string progressCode = "0001";
    std::map<std::string, int> opened;  // by user code
    int rows = kDefaultRows;
    int requests = 0;
};

MapRankPages::MapRankPages(Server& server) : server_(server), state_(std::make_shared<State>()) {}

std::shared_ptr<MapRankPages> MapRankPages::install(Server& server) {
    // Each handler shares ownership of the pages, so the caller may drop the returned pointer. The
    // server is held by reference and has to outlive them.
    std::shared_ptr<MapRankPages> self(new MapRankPages(server));
    server.setPageHandler("singledata.asp", [self](const Request& r) { return self->progress(r); });
    server.setPageHandler("rankingList.asp", [self](const Request& r) { return self->ranking(r); });
    return self;
}

void MapRankPages::setProgress(const std::string& paramObject) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->progress = paramObject;
}

void MapRankPages::setRows(int rows) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->rows = rows < 0 ? 0 : rows;
}

void MapRankPages::setProgressCode(const std::string& code) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->progressCode = code;
}

void MapRankPages::openLevels(const std::string& userCode, int count) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    int& open = state_->opened[userCode];
    // The count can rise but not fall: opening 5 levels and then 2 leaves 5.
    open = std::max(open, count);
}

int MapRankPages::rankingRequests() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->requests;
}

Reply MapRankPages::progress(const Request& r) {
    const std::string user = r.value("userCode");
    if (user.empty()) return Reply::envelope("0002", "no user");
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto opened = state_->opened.find(user);
    rapidjson::Document doc;
    doc.Parse(state_->progress.c_str());
    // Raise only for an account with an entry here and a text that is a JSON object. A
    // "checkpoint" that is absent or not an int counts as lower. With the default 3, an entry of 5
    // raises it and an entry of 2 does not.
    const bool raise = opened != state_->opened.end() && doc.IsObject() &&
                       !(doc.HasMember("checkpoint") && doc["checkpoint"].IsInt() &&
                         doc["checkpoint"].GetInt() >= opened->second);
    if (!raise) return Reply::envelope(state_->progressCode, "", "[" + state_->progress + "]");
    // AddMember() does not replace an existing name, so without this removal the object would
    // carry "checkpoint" twice.
    doc.RemoveMember("checkpoint");
    doc.AddMember("checkpoint", opened->second, doc.GetAllocator());
    rapidjson::StringBuffer buf;
    Writer w(buf);
    doc.Accept(w);
    return Reply::envelope(state_->progressCode, "", std::string("[") + buf.GetString() + "]");
}

Reply MapRankPages::ranking(const Request& r) {
    if (!PanelPages::signedBy(server_, r)) return Reply::envelope("0005", "signature refused");
    const std::string type = r.value("enterType");
    static const Kind kinds[] = {{"rich", 9800000}, {"liked", 4200}, {"giver", 310}};
    // This test has to come before the index below: it leaves "1" to "3", which become 0 to 2.
    if (type != "1" && type != "2" && type != "3") return Reply::envelope("0009", "unknown ranking");
    const Kind& kind = kinds[type[0] - '1'];
    int rows = 0;
    {
        // The row count is copied out so that the reply is built without the lock. Refused
        // requests have returned by now and are not counted.
        std::lock_guard<std::mutex> lock(state_->mutex);
        rows = state_->rows;
        ++state_->requests;
    }
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    w.StartObject();
    w.Key("top");
    w.StartArray();
    for (int i = 0; i < rows; ++i) {
        w.StartObject();
        str(w, "userCode", std::string(kind.prefix) + std::to_string(i + 1));
        str(w, "userName", std::string(kind.prefix) + " " + std::to_string(i + 1));
        // For "rich", row 0 has 9800000, row 1 has 9799000 and row 10 has 9790000.
        str(w, "goldmoney", std::to_string(kind.first - 1000LL * i));
        str(w, "vipLevel", std::to_string(i % 6));
        str(w, "touxiangCode", headOf(i));
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // The second element describes the asking player, with the same fixed values whoever asks and
    // whatever the ranking.
    w.StartObject();
    str(w, "thisRankingCode", "57");
    str(w, "thisUserName", "player");
    str(w, "rankTotalmoney", "125000");
    str(w, "vipLevel", "1");
    w.EndObject();
    w.EndArray();
    return Reply::envelope("0001", "", buf.GetString());
}

} // namespace testserver
