#pragma once
#include "engine/scene/Layer.h"

namespace engine {
class Timeline;
class Widget;
}

// The ladder prize dialog: a prize and a reward, and one button that fades the
// dialog out. Nothing in the game opens it.
class Act_ladder : public engine::Layer {
public:
    static constexpr const char* kLayout = "ladder/ladder_dialog.csb";
    static constexpr float kFadeTime = 0.5f;

    static Act_ladder* create();
    bool init() override;

    void setPrize(int n);
    void setRew(int n);

    engine::Node* getRoot() const { return root_; }
    engine::Widget* getButton() const { return button_; }

private:
    void onClick();

    engine::Node* root_ = nullptr;  // a child
    engine::Widget* button_ = nullptr;
};
