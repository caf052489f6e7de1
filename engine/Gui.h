#pragma once
// The immediate-mode GUI as components see it in their GUI passes. Several passes run each
// frame: one layout pass, one per input event, and one repaint pass. Rectangles are in
// pixels with the origin at the top-left corner.
#include <string>
#include <vector>

#include "engine/DataTypes.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

enum class GuiPassKind { Layout, Input, Repaint };

class Gui {
public:
    struct TextureDraw {
        Rect rect;
        TextureRef texture;
    };

    GuiPassKind pass() const { return pass_; }
    // The input event of an Input pass.
    const PointerEvent* event() const { return pass_ == GuiPassKind::Input ? &event_ : nullptr; }
    Vec2 screenSize() const { return screen_; }
    float screenWidth() const { return screen_.x; }
    float screenHeight() const { return screen_.y; }

    // Drawing is recorded during the repaint pass and drawn over the 3D view.
    void drawTexture(Rect r, const TextureRef& texture);
    const std::vector<TextureDraw>& textureDraws() const { return draws_; }

    // Engine side.
    void beginFrame(Vec2 screen) { screen_ = screen; draws_.clear(); }
    void beginPass(GuiPassKind kind, PointerEvent e = {}) { pass_ = kind; event_ = e; }

private:
    GuiPassKind pass_ = GuiPassKind::Layout;
    PointerEvent event_;
    Vec2 screen_{1280, 720};
    std::vector<TextureDraw> draws_;
};

} // namespace engine
