#pragma once
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/widgets/Widget.h"

namespace engine {

// A bar that shows a percentage (0 to 100) of its picture, from the left or
// from the right: the sprite's texture rectangle is cut to the shown part.
class LoadingBar : public Widget {
public:
    enum class Direction { Left = 0, Right = 1 };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& name, float percent = 0,
                              TextureResType type = TextureResType::Local);
    bool init() override;

    void loadTexture(const std::string& name, TextureResType type = TextureResType::Local);
    const std::string& getTextureFile() const { return file_; }
    // Clamped to 0..100.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction d);
    Direction getDirection() const { return direction_; }
    void setScale9Enabled(bool on) { scale9_ = on; }
    bool isScale9Enabled() const { return scale9_; }

    Sprite* getBarRenderer() const { return bar_; }
    Node* getVirtualRenderer() override { return bar_; }
    Size getVirtualRendererSize() const override { return fullRect_.size; }

protected:
    Widget* createCloneInstance() override { return LoadingBar::create(); }
    void copySpecialProperties(Widget* model) override;
    void onSizeChanged() override;
    void applyPercent();

    Sprite* bar_ = nullptr;
    std::string file_;
    TextureResType type_ = TextureResType::Local;
    Rect fullRect_;
    float percent_ = 100;
    Direction direction_ = Direction::Left;
    bool scale9_ = false;
};

} // namespace engine
