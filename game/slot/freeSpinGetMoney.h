#pragma once
#include <string>

#include "game/ui/ZQShowLayer.h"

// The total a run of free spins won, shown when the run ends. The table's
// queue step waits for it: the table sets its close callback.
class freeSpinGetMoney : public ZQShowLayer {
public:
    static constexpr const char* kLayout = "csDialog/freeSpins_dialog.csb";
    static constexpr float kAutoClose = 5.0f;

    static freeSpinGetMoney* create(const std::string& amount);
    bool init(const std::string& amount);

    const std::string& getAmount() const { return amount_; }

protected:
    void _Load() override;

private:
    using ZQShowLayer::init;
    std::string amount_;
};
