#pragma once
#include <functional>

namespace engine {
class Node;
}

// The header's player picture and VIP frame inside their holder
// ("img_vipFrame"). Codes reach file names only through the picture and frame
// classes and their validator; nothing here builds a path from reply text.
class LobbyHeadPicture {
public:
    // Builds (or rebuilds) "img_face" and "img_head_frame" in `holder`; a
    // release on the frame runs `onTap`. Gives the head picture node.
    static engine::Node* build(engine::Node* holder, std::function<void()> onTap);
    // The frame shows the current VIP level again.
    static void refreshFrame(engine::Node* holder);
    // The picture loads the current head-picture code again.
    static void reload(engine::Node* holder);
};
