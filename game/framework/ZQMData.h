#pragma once
#include <string>

#include "engine/core/Value.h"

// The process-wide record of the signed-in player and the running game: made
// on first use and kept for the whole run. Screens read and write the plain
// fields directly; the balance setters post their notification.
class ZQMData {
public:
    // 0 the lobby, 1 multi-seat room levels, 2 single-player map levels. The
    // names ("Main", "Multi", "Single") name the arrays of the level tables.
    enum LevelType { Main = 0, Multi = 1, Single = 2 };
    static const char* levelTypeName(LevelType type);

    static ZQMData* getInstance();

    // Balances and progress: store, then post ("N_SETMONEY", "N_SETCHIP",
    // "N_SETLEVEL", "N_SETVIPLEVEL") even when the value is unchanged.
    void updateMoney(int money);
    void updateChip(const std::string& chip);
    void updatelevel(int level);
    void updateVipLevel(const std::string& vipLevel);

    int getCurrentLevels() const { return currentLevel_; }
    LevelType getCurrentLevelsType() const { return currentLevelType_; }
    LevelType getLastLevelsType() const { return lastLevelType_; }
    void setCurrentLevelsType(LevelType type);
    void setCurrentLevels(int level, LevelType type);

    bool isOnback() const { return onBack_; }
    void setOnback(bool onBack) { onBack_ = onBack; }

    // The UI text table "chines.xml", found through the search paths; loading
    // again picks up a hot-updated copy.
    void LoadXMl();
    // The text under `key`; "" (and a log line) when it is missing.
    std::string ReadXMl(const std::string& key) const;

    // The request signature: MD5 of the user code followed by the signing key.
    // Never log or store it.
    std::string md5key() const;
    // MD5 of `text` followed by the signing key, for signatures over other inputs.
    std::string md5WithKey(const std::string& text) const;
    // The store's public key, handed to the host for purchase checks.
    const std::string& getStoreKey() const { return storeKey_; }
    void setStoreKey(const std::string& key) { storeKey_ = key; }

    // The system announcements, a JSON array as text; nothing in the game fills it yet.
    const std::string& getAnnounceText() const { return announceText_; }
    void setAnnounceText(const std::string& text) { announceText_ = text; }

    // The engine's writable path cut after its last "/", then "assets/".
    static std::string getZQWiritePath();

    // Settings store.
    bool GetIsShare() const;
    void SetIsShare(bool on);
    bool GetBackIsPlay() const;
    void SetBackIsPlay(bool on);
    bool GetEfficIsPlay() const;
    void SetEfficIsPlay(bool on);
    bool getActivityWinShow() const;
    void setActivityWinShow(bool on);
    int getFirstCardLevTip() const;
    void setFirstCardLevTip(int value);
    int getFirstGetCardLevTip() const;
    void setFirstGetCardLevTip(int value);
    // Clears the stored password; only ever called with "".
    void setPWD(const std::string& password);

    // The player record, filled by the login reply and later replies.
    std::string deviceCode;
    std::string appVersion;
    std::string userCode;
    std::string roomList;              // "checkpoint" as compact JSON text
    int level = 0;
    int money = 0;                     // chip balance
    bool firstFeedback = false;
    std::string invitationCode;
    std::string experience = "0";
    std::string experienceNeeded = "0";
    std::string vipLevel = "0";
    std::string chip = "0";            // second balance
    std::string userName = "player";
    std::string headCode = "1";
    std::string discountProductCode;
    std::string noMoneyProductCode;
    bool firstLobbyEntry = true;
    std::string scratchJackpot = "0";
    std::string scratchPrice = "0";
    int loginKind = 0;                 // 0 guest, 1 channel SDK

    ZQMData(const ZQMData&) = delete;
    ZQMData& operator=(const ZQMData&) = delete;

private:
    ZQMData();

    engine::ValueMap textTable_;
    std::string signingKey_;
    std::string storeKey_;
    std::string announceText_;
    int currentLevel_ = 0;
    LevelType currentLevelType_ = Main;
    LevelType lastLevelType_ = Main;
    bool onBack_ = false;
};
