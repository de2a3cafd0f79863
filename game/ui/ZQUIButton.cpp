/*
 * Puts a shader on one of a button's three pictures, then applies the parent's colour and opacity
 * to the button again.
 */
#include "game/ui/ZQUIButton.h"

#include "engine/widgets/Button.h"
#include "game/ui/ShaderEffect.h"

bool ZQUIButton::ChangeImgToEffect(int img, int shader) {
    if (!button_) return false;
    engine::Sprite* renderer = nullptr;
    switch (img) {
    case ImgNormal: renderer = button_->getRendererNormal(); break;
    case ImgPressed: renderer = button_->getRendererClicked(); break;
    case ImgDisabled: renderer = button_->getRendererDisabled(); break;
    default: return false;
    }
    if (!renderer || !renderer->getTexture()) return false;
    // A refused shader also returns false, before any colour is refreshed.
    if (!ShaderEffect::getInstance()->setShader(renderer, shader)) return false;
    engine::Node* parent = button_->getParent();
    // A button without a parent is refreshed with the default colour and full opacity.
    button_->updateDisplayedColor(parent ? parent->getDisplayedColor() : engine::Color3B());
    button_->updateDisplayedOpacity(parent ? parent->getDisplayedOpacity() : 255);
    return true;
}
