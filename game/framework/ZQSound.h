#pragma once
#include <string>
#include <unordered_map>

#include <rapidjson/document.h>

#include "game/framework/ZQMData.h"

// Sound effects by number. 5, 12, 17 and 19 are not played.
enum effic_Type {
    effic_Button = 0,        // every button and dialog press
    effic_GuessCard1 = 1,    // double-up card turned over
    effic_GuessCard2 = 2,
    effic_FreeSpin = 3,
    effic_ChipFall = 4,
    effic_ChipCollect = 6,
    effic_ReelStop = 7,
    effic_Wheel = 8,
    effic_VipSeat = 9,
    effic_SpinStart = 10,
    effic_SpinResult = 11,
    effic_LevelUp = 13,
    effic_GuessOpen = 14,
    effic_SlotEnter = 15,
    effic_RedMoon1 = 16,
    effic_ActivityWin = 18,
    effic_TreasureClose = 20,
    effic_RedMoon2 = 21,
    effic_RedMoon3 = 22,
    effic_Jackpot1 = 23,
    effic_CardCollect = 24,
    effic_LevelUnlock = 25,
    effic_CardShow = 26,
    effic_CascadeMove = 27,
    effic_Cannon = 28,
    effic_BigWin = 29,
    effic_SymbolBreak = 30,
    effic_Jackpot2 = 31,
    effic_FreeSpinWin = 32,
    effic_FiveKind = 33,
};

// Background music and effects from "music/music.json": "Main" element 0 for
// the lobby, element n - 1 of "Multi" or "Single" for level n. A level's effect
// may have its own file, be missing (silent) or say "default" (the lobby's
// file). The "BackIsPlay" and "efficIsPlay" settings are read on every play.
// A missing entry or key leaves the music stopped or the effect silent.
class ZQSound {
public:
    static ZQSound* getInstance();

    // Reads and keeps the table, preloads the lobby's music and effects. A table
    // that does not parse ends the application.
    void LoadRecMusic();
    // Stops the music, then plays the current level's track looping when
    // "BackIsPlay" is on.
    void playBackgroudMusic();
    void preloadMusic(int level, ZQMData::LevelType type);
    void unloadMusic(int level, ZQMData::LevelType type);
    void playrEffic(effic_Type n);
    void stopEffic(effic_Type n);
    void StopAllEffect();

    ZQSound(const ZQSound&) = delete;
    ZQSound& operator=(const ZQSound&) = delete;

private:
    ZQSound() = default;
    bool parseTable(rapidjson::Document& doc) const;
    // The sound entry of a level, or null (logged) when the table has none.
    const rapidjson::Value* entryFor(const rapidjson::Value& table, int level, ZQMData::LevelType type) const;
    void play(effic_Type n, const std::string& file);

    std::unordered_map<int, unsigned> playingIds_;
    std::unordered_map<int, std::string> levelEffects_;
    std::unordered_map<int, std::string> lobbyEffects_;
    std::string tableText_;
};
