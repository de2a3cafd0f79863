/*
 * Declares a clickable two-state widget drawn with five sprites. Loading fills the sprites and
 * remembers their names, the press-state overrides use those names to choose a background, and the
 * selection flag chooses a cross. The sprites are created by init(), so the loaders, setSelected()
 * and the size query all need it to have succeeded.
 */
#pragma once
#include <functional>
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/widgets/Widget.h"

namespace engine {

// A box that a click turns on and off; its listener hears each change made by
// a click (setSelected from code is silent).
class CheckBox : public Widget {
public:
    enum class EventType { Selected = 0, Unselected = 1 };
    using Callback = std::function<void(Ref* sender, EventType type)>;

    static CheckBox* create();
    static CheckBox* create(const std::string& background, const std::string& cross,
                            TextureResType type = TextureResType::Local);
    bool init() override;

    void loadTextures(const std::string& background, const std::string& backgroundSelected,
                      const std::string& cross, const std::string& backgroundDisabled,
                      const std::string& crossDisabled, TextureResType type = TextureResType::Local);
    void loadTextureBackGround(const std::string& name, TextureResType type = TextureResType::Local);
    void loadTextureFrontCross(const std::string& name, TextureResType type = TextureResType::Local);

    // Picks the cross by enabled_, so the enabled state must be up to date when this runs.
    void setSelected(bool on);
    bool isSelected() const { return selected_; }
    void addEventListener(Callback cb) { callback_ = std::move(cb); }

    Sprite* getRendererBackground() const { return background_; }
    Sprite* getRendererBackgroundSelected() const { return backgroundSelected_; }
    Sprite* getRendererFrontCross() const { return cross_; }
    Sprite* getRendererBackgroundDisabled() const { return backgroundDisabled_; }
    Sprite* getRendererFrontCrossDisabled() const { return crossDisabled_; }
    Node* getVirtualRenderer() override { return background_; }
    // The plain background alone gives the size, whichever background is visible.
    Size getVirtualRendererSize() const override { return background_->getContentSize(); }

protected:
    Widget* createCloneInstance() override { return CheckBox::create(); }
    void copySpecialProperties(Widget* model) override;
    // Runs the base handling, flips the selection, then tells the listener the new state.
    void releaseUpEvent() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;

    Sprite* background_ = nullptr;
    Sprite* backgroundSelected_ = nullptr;
    Sprite* cross_ = nullptr;
    Sprite* backgroundDisabled_ = nullptr;
    Sprite* crossDisabled_ = nullptr;
    // Follows the argument order of loadTextures(): 0 background, 1 selected background, 2 cross,
    // 3 disabled background, 4 disabled cross.
    std::string names_[5];
    TextureResType type_ = TextureResType::Local;
    bool selected_ = false;
    Callback callback_;
};

} // namespace engine
