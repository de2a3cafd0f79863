#pragma once
#include <string>
#include <vector>

#include "engine/input/InputSimulator.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/BoxedString.h"
#include "engine/services/NotificationCenter.h"
#include "engine/widgets/Text.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/ui/csDialog.h"

namespace paytest {

// Records the purchase notifications in the order they are posted.
class Notices : public engine::Ref {
public:
    Notices() {
        for (const char* n : {"N_SETMONEY", "N_SETCHIP", "N_SETVIPLEVEL", "N_ADDPROPICON", "N_PAYFINISHED",
                              "N_FRUITAGAIN"}) {
            std::string name = n;
            ZQNotification::add(this, [this, name](engine::Ref* o) {
                std::string entry = name;
                if (auto* i = dynamic_cast<engine::BoxedInt*>(o)) entry += " int " + std::to_string(i->getValue());
                if (auto* t = dynamic_cast<engine::BoxedString*>(o)) {
                    entry += " text";
                    texts.push_back(t->getValue());
                }
                // Whether a result dialog was already on screen when this came.
                if (dialogShown()) entry += " (dialog up)";
                posts.push_back(entry);
            }, name);
        }
    }
    ~Notices() override { engine::NotificationCenter::instance().removeAllObservers(this); }
    static bool dialogShown() {
        GameScene* root = GameScene::getInstance();
        if (!root) return false;
        for (engine::Node* c : root->getChildren())
            if (dynamic_cast<csDialog*>(c)) return true;
        return false;
    }
    std::vector<std::string> posts;
    std::vector<std::string> texts;
};

// The dialogs on the root scene, back to front.
inline std::vector<csDialog*> dialogs() {
    std::vector<csDialog*> out;
    if (GameScene* root = GameScene::getInstance())
        for (engine::Node* c : root->getChildren())
            if (auto* d = dynamic_cast<csDialog*>(c)) out.push_back(d);
    return out;
}

// Presses OK on the front dialog, as a player would.
inline bool pressOk() {
    auto all = dialogs();
    if (all.empty()) return false;
    engine::Node* ok = SlotFunction::seekNodeByName(all.back(), "btn_ok");
    if (!ok) return false;
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(ok));
    return true;
}

// The label text of a dialog ("" without one).
inline std::string dialogText(csDialog* d) {
    auto* label = d ? dynamic_cast<engine::LabelWidget*>(d->safeGetChildByName("txt_content")) : nullptr;
    return label ? label->getString() : "";
}

} // namespace paytest
