#pragma once
#include <string>

#include <rapidjson/document.h>

#include "engine/scene/Layer.h"
#include "game/slot/LevelUpRow.h"
#include "game/ui/AlertDelegate.h"

namespace engine {
class ListView;
}

// The level-up popup: the new level and its rewards in a horizontal list,
// some of them links to a level. It closes itself 8 s after its animation has
// settled, or by its close button, and its destruction ends the queue step
// that opened it.
class LeveUp : public engine::Layer, public AlertDelegate {
public:
    static constexpr int kAutoCloseTag = 1;
    static constexpr int kTopFrames = 85;     // the top's opening, then it loops 85 to 145
    static constexpr int kTopLoopEnd = 145;
    static constexpr float kStaySeconds = 8.0f;
    static constexpr const char* kLayout = "LevelUp/LevelUp.csb";
    static constexpr const char* kTopLayout = "LevelUp/LevelUp_Top.csb";

    // Null when the popup's layout is missing.
    static LeveUp* create(const std::string& level, const rapidjson::Value& rewards);
    static LeveUp* create(const std::string& level, const rapidjson::Value& rewards, const LevelUpRow::Sources& sources);
    bool init(const std::string& level, const rapidjson::Value& rewards, const LevelUpRow::Sources& sources);

    void Okmenu(engine::Ref* sender);
    void toLevel(engine::Ref* sender, int level);

    void onEnter() override;
    void onExit() override;

    engine::ListView* getList() const { return list_; }

protected:
    ~LeveUp() override;

private:
    void startTop();
    void addRow(const LevelUpRow& row);

    engine::ListView* list_ = nullptr;
    bool closed_ = false;
};
