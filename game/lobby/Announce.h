#pragma once
#include <string>
#include <vector>

#include "game/ui/ZQShowLayer.h"

namespace engine {
class ListView;
class Widget;
}

// One system announcement of the player data's announcement text.
struct AnnounceRecord {
    std::string notice;   // "systemnotice"
    std::string theme;    // "systemtheme", the title
    bool picture = false; // "ispic" is "1"
    std::string picPath;  // "picpath"
    std::string area;     // "area", the sort key; empty: none
};

// The popup listing the system announcements, each with its title, text and
// optional picture, ordered by area.
class Announce : public ZQShowLayer {
public:
    static constexpr int kListTag = 1;
    static constexpr int kPanelTag = 3;
    static constexpr int kSeparatorTag = 5;
    static constexpr float kGap = 10;

    // The records of the text; false when it does not parse as a non-empty array.
    static bool parse(const std::string& text, std::vector<AnnounceRecord>& records);
    // For each list place, the index of the item shown there: items with an
    // area sorted smallest first over the places they hold, "default" items
    // left where they are.
    static std::vector<size_t> order(const std::vector<std::string>& names);

    static Announce* create();
    void setShowOther(bool on) { showOther_ = on; }
    bool getShowOther() const { return showOther_; }
    engine::ListView* getList() const { return list_; }

    void onEnter() override;
    void onExit() override;

protected:
    ~Announce() override = default;
    bool init() override;
    void _Load() override;

private:
    engine::Widget* item(const AnnounceRecord& record, float width);
    void onCloseTouch(engine::Ref* sender, int type);

    bool showOther_ = false;
    engine::ListView* list_ = nullptr;
};
