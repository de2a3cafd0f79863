// The default pages and room messages of the test server. Later features add
// their own here; tests replace any of them through setPageHandler and friends.
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "testserver/Server.h"

#ifndef TESTSERVER_DATA_DIR
#define TESTSERVER_DATA_DIR "testserver/data"
#endif

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

constexpr int kReelCells = 15;  // 5 columns of 3
constexpr int kSymbolKinds = 11;
constexpr int kLines = 25;
const long long kBets[] = {100, 500, 1000, 5000, 10000};

// Reads the file on the first call and keeps the bytes for the life of the process, so a picture
// added or changed later is not seen until a restart. A missing file gives an empty string, which
// the picture page answers with 404.
const std::string& headPicture() {
    static const std::string bytes = [] {
        std::ifstream in(std::string(TESTSERVER_DATA_DIR) + "/head.jpeg", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    return bytes;
}

// Writes a key and its array, so the caller must have an object open. The cells come from the
// caller's generator, which moves on with each call: equal seeds give equal cells, and a generator
// kept between calls gives new ones.
void writeViewSet(Writer& w, std::mt19937& rng) {
    std::uniform_int_distribution<int> symbol(1, kSymbolKinds);
    w.Key("viewSet");
    w.StartArray();
    for (int i = 0; i < kReelCells; ++i) {
        w.StartObject();
        w.Key("cardId");
        w.Int(symbol(rng));
        w.EndObject();
    }
    w.EndArray();
}

// Accepts a number or its text form, so 25 and "25" both give 25. Text that does not start with a
// number, or is out of range, makes stoll throw and ends in the fallback, as does a fraction sent
// as a number. The document must be an object for FindMember to work.
long long intMember(const rapidjson::Document& doc, const char* key, long long fallback) {
    auto it = doc.FindMember(key);
    if (it == doc.MemberEnd()) return fallback;
    if (it->value.IsInt64()) return it->value.GetInt64();
    if (it->value.IsString()) {
        try {
            return std::stoll(it->value.GetString());
        } catch (...) {
        }
    }
    return fallback;
}
} // namespace

void installDefaultHandlers(Server& server) {
    // The handlers below keep this plain pointer, so they may run only while the server exists.
    Server* s = &server;
    // These codes are the ones the picture page accepts from the start; they share one image.
    for (const char* code : {"100001", "100002", "100003"}) server.addPicture(code);

    server.setPageHandler("changeVersion.asp",
                          [](const Request&) { return Reply::raw(200, R"({"code":"0001","msg":""})", "application/json"); });

    server.setPageHandler("TXImag/*", [s](const Request& r) {
        const std::string prefix = "TXImag/", suffix = ".jpeg";
        std::string code = r.route.substr(prefix.size());
        // The strict size comparison refuses a bare ".jpeg", which would leave an empty code.
        // "100001.jpeg" has 11 characters, loses 5 and becomes "100001".
        bool shaped = code.size() > suffix.size() && code.compare(code.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (shaped) code.resize(code.size() - suffix.size());
        if (r.method != "GET" || !shaped || !s->hasPicture(code) || headPicture().empty())
            return Reply::raw(404, "not found", "text/plain");
        return Reply::raw(200, headPicture(), "image/jpeg");
    });

    // Joining a room: the room state of the level.
    server.setJoinHandler([s](SocketPeer& peer) {
        const JoinInfo& j = peer.join();
        // Seeding from the level means that joining the same level again in one run shows the same
        // opening cells.
        std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(j.level)));
        rapidjson::StringBuffer buf;
        Writer w(buf);
        w.StartObject();
        w.Key("WebType");
        w.String(j.kind == "1" ? "gameOpenSingle" : "gameOpen");
        w.Key("code");
        w.String("0001");
        w.Key("msg");
        w.String("");
        w.Key("param");
        w.StartObject();
        w.Key("totalMoney");
        w.Int64(s->balance(j.userCode));
        w.Key("lineNum");
        w.Int(kLines);
        w.Key("betNum");
        w.StartArray();
        for (long long bet : kBets) {
            w.StartObject();
            w.Key("Value");
            w.Int64(bet);
            w.EndObject();
        }
        w.EndArray();
        writeViewSet(w, rng);
        w.Key("empiricValue");
        w.Int(0);
        w.Key("totalLevelValue");
        w.Int(1000);
        w.Key("vipLevel");
        w.Int(0);
        w.EndObject();
        w.EndObject();
        peer.send(buf.GetString());
    });

    // A spin: the stake is taken from the balance; this server pays no wins yet.
    auto rng = std::make_shared<std::mt19937>(1u);
    // One generator with a fixed seed serves the spins of every player, so the cells depend on how
    // many spins came before, not on who plays.
    server.setMessageHandler("gameStart", [s, rng](SocketPeer& peer, const rapidjson::Document& frame) {
        long long lines = intMember(frame, "lineNum", 0), bet = intMember(frame, "betNum", 0);
        const std::string& user = peer.join().userCode;
        long long chips = s->balance(user);
        rapidjson::StringBuffer buf;
        Writer w(buf);
        w.StartObject();
        w.Key("WebType");
        w.String("gameEnd");
        // This test must come first: it rules out zero lines before the next branch divides by
        // them.
        if (lines <= 0 || bet <= 0 || lines > kLines) {
            w.Key("code");
            w.String("0009");
            w.Key("msg");
            w.String("bad spin");
            w.Key("param");
            w.StartObject();
            w.EndObject();
        } else if (bet > chips / lines) {  // lines * bet could overflow
            // Integer division rounds down, which still gives the exact limit. With 25 lines, 2499
            // chips allow 99 per line, so a bet of 100 is refused; 2500 chips allow 100 and end at
            // 0.
            w.Key("code");
            w.String("0002");
            w.Key("msg");
            w.String("not enough chips");
            w.Key("param");
            w.StartObject();
            w.Key("totalMoney");
            w.Int64(chips);
            w.EndObject();
        } else {
            // The product cannot overflow here, because the branch above has shown that it is at
            // most the balance. The new balance is stored before the answer is written, so
            // "totalMoney" matches what the server holds.
            chips -= lines * bet;
            s->setBalance(user, chips);
            w.Key("code");
            w.String("0001");
            w.Key("msg");
            w.String("");
            w.Key("param");
            w.StartObject();
            w.Key("totalMoney");
            w.Int64(chips);
            writeViewSet(w, *rng);
            w.Key("winMoney");
            w.Int(0);
            w.Key("winLines");
            w.StartArray();
            w.EndArray();
            w.EndObject();
        }
        w.EndObject();
        peer.send(buf.GetString());
    });
}

// Takes the server's mutex, which is not recursive, so code that already holds it must not call
// this.
bool Server::hasPicture(const std::string& code) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& p : pictures_)
        if (p == code) return true;
    return false;
}

} // namespace testserver
