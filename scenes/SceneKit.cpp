/*
 * Builds game objects with their sprites, labels, tap areas and dialogs already set up, so that a
 * scene builder passes only places, sizes and handler names. The larger helpers rest on the
 * smaller ones: a button is a sprite with a label and a tap area, and a dialog is a dimming sprite
 * with a panel on it. Settings are read while a part is being built, so a part that already exists
 * keeps its look when they change. fitPortrait works on the finished tree and has to come after
 * the last child is added.
 */
#include "scenes/SceneKit.h"

#include <algorithm>
#include <string>

#include "settings/Settings.h"

namespace rb::kit {
namespace {
constexpr float kLargerText = 1.2f;

// Hit areas in the subtree of `o` at least `side` wide and tall.
void growTapAreas(GameObject& o, float side) {
    // A collider without a size of its own (0 or less) starts from its widget's size, or from 0
    // where there is no widget. Taking the larger value means an area can grow here but not
    // shrink: with `side` at 156, one of 260 by 90 becomes 260 by 156.
    if (auto* area = o.getComponent<Collider>()) {
        const auto* picture = o.getComponent<Widget>();
        const float w = area->width > 0 ? area->width : picture != nullptr ? picture->width : 0;
        const float h = area->height > 0 ? area->height : picture != nullptr ? picture->height : 0;
        area->width = std::max(w, side);
        area->height = std::max(h, side);
    }
    for (GameObject* child : o.children()) {
        growTapAreas(*child, side);
    }
}
}  // namespace

float textSize(float size) {
    return size * (Settings::largerText() ? kLargerText : 1.f);
}

GameObject& sprite(GameObject& parent, const char* name, const char* asset, Vec2 pos, float w,
                   float h, int depth, const ColorF& color) {
    GameObject& o = parent.createChild(name);
    o.setLocalPosition({pos.x, pos.y, 0});
    auto& s = o.addComponent<Sprite>();
    s.asset = asset;
    s.width = w;
    s.height = h;
    s.depth = depth;
    s.color = color;
    return o;
}

Label& label(GameObject& parent, const char* name, const char* text, Vec2 pos, float w, float h,
             float fontSize, int depth, const ColorF& color, TextAlign align) {
    GameObject& o = parent.createChild(name);
    o.setLocalPosition({pos.x, pos.y, 0});
    auto& l = o.addComponent<Label>();
    l.text = text;
    l.width = w;
    l.height = h;
    // Larger text where the player asked for it; the renderers fit it to its box.
    l.fontSize = textSize(fontSize);
    l.depth = depth;
    l.color = color;
    if (Settings::highContrast()) {
        l.color.a = 1;  // no faded texts
    }
    l.align = align;
    return l;
}

void takeTaps(GameObject& o, float w, float h, const char* method, GameObject* target) {
    auto& area = o.addComponent<Collider>();
    area.width = w;
    area.height = h;
    auto& tap = o.addComponent<TapMessage>();
    tap.setMethod(method);
    if (target != nullptr) {
        tap.setTarget(*target);
    }
}

GameObject& button(GameObject& parent, const char* name, const char* asset, const char* caption,
                   Vec2 pos, float w, float h, int depth, GameObject& target, const char* method) {
    GameObject& b = sprite(parent, name, asset, pos, w, h, depth);
    // An empty caption makes no label at all. A button whose text comes later passes a blank
    // instead, as the settings scene does, so that resizeCaption has a label to find.
    if (*caption != 0) {
        label(b, "caption", caption, {0, 0}, w, h, h * 0.42f, depth + 1, {0.16f, 0.11f, 0.05f, 1});
    }
    // A finger's reach even where the picture is small.
    takeTaps(b, std::max(w, kMinTapSide), std::max(h, kMinTapSide), method, &target);
    return b;
}

// The button must have been built with a non-empty caption, because the child is used unchecked.
// Pass the plain font size: textSize is applied here, and a size already enlarged would grow twice
// (30 gives 36, then 43.2).
Label& resizeCaption(GameObject& button, float fontSize, float width) {
    auto& caption = *button.findChild("caption")->getComponent<Label>();
    caption.fontSize = textSize(fontSize);
    caption.width = width;
    return caption;
}

GameObject& dialog(GameObject& parent, const char* name, float panelW, float panelH, int depth) {
    const DesignSpace& design = parent.engine().design();
    GameObject& root = sprite(parent, name, "", {0, 0}, design.width, design.height, depth,
                              {0, 0, 0, Settings::highContrast() ? 0.85f : 0.6f});
    root.addComponent<Modal>();
    // The panel takes depth + 1, so what a caller adds to the returned root belongs at depth + 2
    // or above; the title scene's card at 300 puts its texts at 302.
    sprite(root, "panel", "Ui/Dialog", {0, 0}, panelW, panelH, depth + 1);
    return root;
}

GameObject& background(GameObject& root) {
    const DesignSpace& design = root.engine().design();
    return sprite(root, "Background", "Game_Play/Table", {0, 0}, design.width, design.height, 0);
}

void fitPortrait(GameObject& part) {
    const DesignSpace& design = part.engine().design();
    // A space 720 units high against a 1280-unit portrait height gives 0.5625. The cap at 1 keeps
    // taller screens from enlarging the part.
    const float s = std::min(1.f, design.height / kDesignHeight);
    if (s >= 1) {
        return;
    }
    part.setLocalScale({s, s, 1});
    // Pictures of the whole design space (a background, a dialog's backdrop)
    // still cover it.
    const auto cover = [&](GameObject& o) {
        auto* picture = o.getComponent<Sprite>();
        const Vec3 p = o.localPosition();
        // The exact comparison of floats works because background and dialog copy the design size
        // unchanged. A picture that is off centre or of another size counts as ordinary content
        // and shrinks with the rest.
        if (picture != nullptr && p.x == 0 && p.y == 0 && picture->width == design.width &&
            picture->height == design.height) {
            // Dividing by the scale cancels it: 1280 / 0.5625 is about 2276 local units, which
            // come out as 1280 again.
            picture->width = design.width / s;
            picture->height = design.height / s;
        }
    };
    cover(part);
    for (GameObject* child : part.children()) {
        cover(*child);
    }
    // Controls still take taps on a finger's width: their hit areas grow
    // where their pictures shrink (these screens' few controls stand well
    // apart).
    growTapAreas(part, kMinTapSide / s);
}

}  // namespace rb::kit
