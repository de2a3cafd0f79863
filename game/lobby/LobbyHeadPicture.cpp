#include "game/lobby/LobbyHeadPicture.h"

#include "game/lobby/LobbyScreens.h"

engine::Node* LobbyHeadPicture::build(engine::Node*, std::function<void()>) {
    LobbyScreens::notBuiltYet("NetSprite");
    return nullptr;
}

void LobbyHeadPicture::refreshFrame(engine::Node*) { LobbyScreens::notBuiltYet("HeadFrame"); }

void LobbyHeadPicture::reload(engine::Node*) { LobbyScreens::notBuiltYet("NetSprite"); }
