#include "testserver/SlotRoom.h"

#include <functional>
#include <random>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

constexpr int kCells = 15;
const int kBets[] = {100, 200, 500};

void seatRecord(Writer& w, const std::string& userCode, int seat, long long money) {
    w.StartObject();
    w.Key("seatsize");
    w.Int(seat);
    w.Key("userName");
    w.String(seat == 1 ? "player" : ("guest" + std::to_string(seat)).c_str());
    w.Key("telphoneSum");
    w.Int(0);
    w.Key("touxiangCode");
    w.String(std::to_string(seat).c_str());
    w.Key("totalmoney");
    w.Int64(money);
    w.Key("userCode");
    w.String(userCode.c_str());
    w.Key("totalLevelValue");
    w.Int(1000);
    w.Key("empiricValue");
    w.Int(100 * seat);
    w.Key("vipLevel");
    w.Int(seat % 3);
    w.Key("isFriend");
    w.Int(0);
    w.EndObject();
}
} // namespace

std::shared_ptr<SlotRoom> SlotRoom::install(Server& server) {
    std::shared_ptr<SlotRoom> room(new SlotRoom(server));
    std::weak_ptr<SlotRoom> weak = room;
    server.setJoinHandler([weak](SocketPeer& peer) {
        if (auto r = weak.lock()) r->onJoin(peer);
    });
    return room;
}

void SlotRoom::push(Join join) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(std::move(join));
}

void SlotRoom::setGoldCards(std::vector<int> cards) {
    std::lock_guard<std::mutex> lock(mutex_);
    goldCards_ = std::move(cards);
}

void SlotRoom::setPropOn(std::function<bool(const std::string&)> on) {
    std::lock_guard<std::mutex> lock(mutex_);
    propOn_ = std::move(on);
}

int SlotRoom::answered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answered_;
}

void SlotRoom::onJoin(SocketPeer& peer) {
    Join how;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!faults_.empty()) {
            how = faults_.front();
            faults_.pop_front();
        }
        ++answered_;
    }
    switch (how.kind) {
    case Join::Kind::Silent: return;
    case Join::Kind::Close: peer.close(); return;
    case Join::Kind::NotJson: peer.send("room is open"); return;
    default: break;
    }
    const std::string text = answerFor(peer.join(), how, server_.balance(peer.join().userCode));
    peer.send(text);
    if (how.kind == Join::Kind::TwiceOpen) peer.send(text);
}

std::string SlotRoom::answerFor(const JoinInfo& join, const Join& how, long long balance) const {
    const bool single = join.kind == "1";
    std::vector<int> gold;
    std::function<bool(const std::string&)> propOn;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        gold = goldCards_;
        propOn = propOn_;
    }
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("WebType");
    w.String(single ? "gameOpenSingle" : "gameOpen");
    if (how.kind != Join::Kind::NoCode) {
        w.Key("code");
        w.String(how.kind == Join::Kind::Code ? how.code.c_str() : "0001");
    }
    w.Key("msg");
    w.String(how.msg.c_str());
    w.Key("param");
    w.StartObject();
    if (how.kind != Join::Kind::Code && how.kind != Join::Kind::NoCode) {
        int level = 0;
        try {
            level = std::stoi(join.level);
        } catch (...) {
        }
        std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(join.level)));
        std::uniform_int_distribution<int> symbol(1, 11);
        w.Key("totalMoney");
        w.Int64(balance);
        w.Key("lineNum");
        w.Int(kLines);
        w.Key("level");
        w.Int(5);
        w.Key("empiricValue");
        w.Int(340);
        w.Key("totalLevelValue");
        w.Int(1000);
        w.Key("telphoneSum");
        w.Int(12);
        w.Key("viewSet");
        w.StartArray();
        for (int i = 0; i < kCells; ++i) {
            w.StartObject();
            w.Key("cardId");
            w.Int(symbol(rng));
            w.EndObject();
        }
        w.EndArray();
        w.Key("betNum");
        w.StartArray();
        if (how.kind != Join::Kind::EmptyBets) {
            for (int bet : kBets) {
                w.StartObject();
                w.Key("Value");
                w.Int(bet);
                w.EndObject();
            }
        }
        w.EndArray();
        w.Key("seatsize");
        w.Int(single ? 1 : kSeats);
        w.Key("tablesize");
        w.Int(100 + level);
        if (!single) {
            w.Key("resultStr");
            w.StartArray();
            seatRecord(w, join.userCode, 1, balance);
            seatRecord(w, "100002", 2, 54000);
            seatRecord(w, "100003", 3, 1200);
            w.EndArray();
        }
        w.Key("pujaskNum");
        w.Int(5000000 + level);
        w.Key("freeCount");
        w.Int(how.kind == Join::Kind::FreeSpins ? 3 : 0);
        w.Key("goldCards");
        w.StartArray();
        for (int card : gold) {
            w.StartObject();
            w.Key("cardId");
            w.Int(card);
            w.EndObject();
        }
        w.EndArray();
        w.Key("isHaveProp");
        w.Int(propOn && propOn(join.userCode) ? 1 : 0);
        // The themes' own values: the "dragon" lantern meter (level 5), the "egypt" map (level 6).
        if (!single && level == 5) {
            w.Key("loongjackpotNum");
            w.Int(7);
            w.Key("loongjackpotNumMax");
            w.Int(10);
        }
        if (!single && level == 6) {
            for (auto [key, value] : {std::pair<const char*, int>{"puzzleLevel", 1}, {"puzzleSum", 3},
                                      {"puzzleSumMax", 6}, {"puzzleMoney", 50000}}) {
                w.Key(key);
                w.Int(value);
            }
        }
        if (single) {
            w.Key("cardNum");
            w.Int(2);
            w.Key("cardLevel");
            w.Int(1);
            w.Key("cardNumMax");
            w.Int(10);
            w.Key("singleGoldCards");
            w.StartObject();
            w.Key("gold_1");
            w.Int(1);
            w.Key("gold_2");
            w.Int(0);
            w.EndObject();
            w.Key("singleHaveGoldCards");
            w.Int(1);
        }
    }
    w.EndObject();
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

} // namespace testserver
