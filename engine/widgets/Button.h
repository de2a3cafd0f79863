#pragma once
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Widget.h"

namespace engine {

// Shows a picture from a file or a sprite frame in a sprite renderer. A
// missing picture leaves the sprite empty (the cache logs one line).
bool loadWidgetPicture(Sprite* sprite, const std::string& name, Widget::TextureResType type);

// A button with normal, pressed and disabled pictures and a title. By default
// it is as large as its normal picture; a fixed size keeps the given size.
class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::Local);
    bool init() override;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::Local);
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::Local);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::Local);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::Local);
    const std::string& getNormalFile() const { return normalName_; }
    const std::string& getPressedFile() const { return pressedName_; }
    const std::string& getDisabledFile() const { return disabledName_; }

    Sprite* getRendererNormal() const { return normal_; }
    Sprite* getRendererClicked() const { return pressed_; }
    Sprite* getRendererDisabled() const { return disabled_; }
    // The renderer the current state shows.
    Sprite* getShownRenderer() const;

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return title_->getString(); }
    void setTitleColor(const Color3B& c);
    Color3B getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return title_->getSystemFontSize(); }
    void setTitleFontName(const std::string& name);
    const std::string& getTitleFontName() const { return title_->getSystemFontName(); }
    Label* getTitleRenderer() const { return title_; }

    // Stretchable pictures: kept as state.
    void setScale9Enabled(bool on) { scale9_ = on; }
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& r) { capInsets_ = r; }
    const Rect& getCapInsets() const { return capInsets_; }

    Node* getVirtualRenderer() override { return getShownRenderer(); }
    Size getVirtualRendererSize() const override;

protected:
    Widget* createCloneInstance() override { return Button::create(); }
    void copySpecialProperties(Widget* model) override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    void show(Sprite* which);
    void adaptSize();

    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
    Label* title_ = nullptr;
    std::string normalName_, pressedName_, disabledName_;
    TextureResType normalType_ = TextureResType::Local, pressedType_ = TextureResType::Local,
                   disabledType_ = TextureResType::Local;
    bool pressedLoaded_ = false, disabledLoaded_ = false;
    bool scale9_ = false;
    Rect capInsets_;
};

} // namespace engine
