#pragma once

// The table chat's decisions, without a scene.
namespace ChatRules {

// A reader this close (in pixels, exclusive) to the rest position follows a new line.
constexpr float kFollowDistance = 40.0f;

// The rest position's y before a reload: 0 (the newest rows at the bottom),
// or the minimum offset when the content was shorter than the view.
float restY(float contentHeight, float viewHeight, float minOffsetY);
bool follows(float offsetY, float restY);

// Whether a touch that begins is taken.
bool takesTouch(bool listVisible, bool insidePanel);

enum class TouchEnd { Nothing, Close, Open };
// What a touch that ends does: with the list open, a touch that began and
// ended outside the list, or began and ended inside the panel, closes it;
// with the list hidden, one that ends inside the panel opens it.
TouchEnd touchEnd(bool listVisible, bool beganInList, bool endedInList, bool beganInPanel, bool endedInPanel);

} // namespace ChatRules
