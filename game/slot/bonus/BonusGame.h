#pragma once
#include <string>

#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class Widget;
} // namespace engine

// The "Pirates" bonus: three chests over one win the server fixed before they
// show. One request on entering; any chest opens on that win, which is
// counted up, and the game closes. Its destructor ends the table's
// presentation step, whatever closed it.
class BonusGame : public ZQShowLayer {
public:
    static constexpr const char* kTag = "BonusGame";
    static constexpr const char* kLayout = "LevelPirates/PiratesBonus.csb";
    static constexpr const char* kOpenFrame = "Pirates_bouns_1.png";
    static constexpr int kChests = 3;
    static constexpr int kBusyTag = 2;
    static constexpr int kBusyZ = 3;
    static constexpr int kDialogZ = 3;
    static constexpr int kCountTag = 4;
    static constexpr int kCountZ = 3;

    static BonusGame* create(const std::string& bet, const std::string& lines);
    bool init(const std::string& bet, const std::string& lines);

    void onEnter() override;
    void onExit() override;

    void link();
    void btnClick(engine::Ref* chest);
    void ShowOpen(engine::Widget* chest);
    void getChipsCallBack(engine::Ref*);

    const std::string& getWinText() const { return win_; }
    int getChestCount() const { return chests_; }

protected:
    ~BonusGame() override;
    void _Load() override;

private:
    using ZQShowLayer::init;
    void onReply(engine::HttpResponse* response);
    void showFailure(const std::string& text, bool tips);
    void close();

    std::string bet_, lines_;
    std::string balance_;
    bool balanceSent_ = false;
    std::string win_ = "0";
    bool requested_ = false;
    bool opened_ = false;
    int chests_ = 0;
    engine::Node* layout_ = nullptr;
};
