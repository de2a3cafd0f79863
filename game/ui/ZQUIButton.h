#pragma once

namespace engine {
class Button;
}

// Which picture of a button: 0 normal, 1 pressed, 2 disabled.
enum ImgType { ImgNormal = 0, ImgPressed = 1, ImgDisabled = 2 };

// Effect helpers over a button it does not own: wrap the button you have,
// `ZQUIButton(button).ChangeImgToEffect(ImgPressed, ShaderBloom)`.
class ZQUIButton {
public:
    explicit ZQUIButton(engine::Button* button) : button_(button) {}

    // Gives one picture of the button the look `shader` (a ShaderType) and
    // refreshes the button's shown colour and opacity. False (no change) when
    // there is no button, no such picture, or the picture shows nothing.
    bool ChangeImgToEffect(int img, int shader);

    engine::Button* getButton() const { return button_; }

private:
    engine::Button* button_;
};
