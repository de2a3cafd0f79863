#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/widgets/Layout.h"

namespace engine {
class NineSliceSprite;
class TouchListener;
}

// A pop-out column of buttons on a stretchable background. Its buttons take
// their own touches; any other touch (inside the menu or not) is swallowed and
// closes the menu when it ends. The caller adds the buttons, places the menu
// and adds it to its screen.
//
// Skins: 0 the settings menus ("menu_bg.png", left-aligned), 1 the seat menu
// ("give_menu_bg.png", centred, 5 apart). The background and the menu are as
// wide as the background picture from the start.
class suspMenu : public engine::Layout {
public:
    static constexpr float kBottomMargin = 12.0f;

    static suspMenu* create(int skin);
    bool init(int skin);

    // Stacks the button above the previous one, with a separator between.
    void addBtnChild(engine::Widget* button);
    void setSpacing(float spacing);
    void doLayout() override;

    engine::NineSliceSprite* getBackground() const { return background_; }
    const std::vector<engine::RefPtr<engine::Widget>>& getButtons() const { return buttons_; }
    const std::vector<engine::RefPtr<engine::Node>>& getSeparators() const { return separators_; }
    float getColumnHeight() const { return columnHeight_; }

protected:
    ~suspMenu() override;

private:
    void applySkin(int skin);

    engine::NineSliceSprite* background_ = nullptr;  // a child
    std::vector<engine::RefPtr<engine::Widget>> buttons_;
    std::string separatorPicture_;
    TextureResType separatorType_ = TextureResType::Local;
    float spacing_ = 0;
    float columnHeight_ = kBottomMargin;
    bool dirty_ = false;
    float topExtra_ = 29;
    int alignment_ = 0;
    std::vector<engine::RefPtr<engine::Node>> separators_;
    engine::TouchListener* listener_ = nullptr;  // retained
};
