#pragma once
#include <functional>
#include <string>

namespace engine {
class Node;
}

// The screens the player panel opens whose classes live elsewhere, in one
// place. A screen whose class is not built yet gives null here and logs
// "not built yet: <class>" once per run; the caller then adds nothing and the
// panel's own layout stays as it was.
class SocialScreens {
public:
    enum class Screen {
        chip_shop,   // the gift shop, for the "give" reply (built)
        PetName,     // the nickname dialog, "btn_changeName"
        SelectHead,  // the head-picture chooser, the own picture
        Moneyless,   // the out-of-chips offer, the gift shop's "btn_chip_add": number = kind, flag = setType
    };

    struct Args {
        bool flag = false;       // PetName(true)
        std::string seeUserCode;
        std::string roomCode;    // chip_shop
        std::string json;        // chip_shop: the gift-shop record
        int number = 0;          // Moneyless kind
        std::function<void(const std::string&)> refreshChips;  // chip_shop: the receiver's new chips
    };
    using Factory = std::function<engine::Node*(const Args&)>;

    static const char* className(Screen screen);
    static engine::Node* create(Screen screen);
    static engine::Node* create(Screen screen, const Args& args);
    // Tests put a test-only node in a seam; an empty factory restores the default.
    static void setFactory(Screen screen, Factory factory);
};
