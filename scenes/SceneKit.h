#pragma once
// Small helpers the scene builders share: sprites, labels and buttons placed
// in design units.
#include <string>

#include "engine/Engine.h"
#include "engine/Widgets.h"

namespace rb::kit {

// The smallest side of a tap target, in design units: 44 CSS pixels where
// the 720-unit width fills a 360-pixel phone.
constexpr float kMinTapSide = 88;

// A text's size in design units where the player may have asked for larger text.
float textSize(float size);
GameObject& sprite(GameObject& parent, const char* name, const char* asset, Vec2 pos, float w,
                   float h, int depth, const ColorF& color = {});
Label& label(GameObject& parent, const char* name, const char* text, Vec2 pos, float w, float h,
             float fontSize, int depth, const ColorF& color = {},
             TextAlign align = TextAlign::Center);
// Makes `o` take taps on a w by h area and call `method` on `target` (on
// the tapped object itself where there is none).
void takeTaps(GameObject& o, float w, float h, const char* method, GameObject* target);
// A sprite with a caption and a tap target that calls `method` on `target`;
// the tap target is at least kMinTapSide on each side.
GameObject& button(GameObject& parent, const char* name, const char* asset, const char* caption,
                   Vec2 pos, float w, float h, int depth, GameObject& target, const char* method);
// A button's caption set smaller or narrower than the button itself makes it.
Label& resizeCaption(GameObject& button, float fontSize, float width);
// A full-screen dimmed, modal dialog root with a panel; returns the root.
GameObject& dialog(GameObject& parent, const char* name, float panelW, float panelH, int depth);
// The table's felt behind a whole scene, as large as its design space.
GameObject& background(GameObject& root);
// A part laid out for the portrait design space alone (a screen of its own,
// 1280 units tall), built under `part`: where the design space is less tall
// (landscape), scaled down to its height, its full-screen pictures still
// covering the design space and its controls' hit areas a finger wide.
void fitPortrait(GameObject& part);

}  // namespace rb::kit
