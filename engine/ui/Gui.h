#pragma once
// The immediate-mode GUI as components see it in their GUI passes. Several passes run each
// frame: one layout pass, one per input event, and one repaint pass. Rectangles are in
// pixels with the origin at the top-left corner.
//
// Widgets are plain calls made in every pass: they take the pointer in input passes and
// record their drawing in the repaint pass. A widget is known across passes and frames by
// the order of the calls within a pass, so a component makes the same calls in every pass.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataTypes.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

class Value;
class LoadContext;
class DumpContext;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    // Whether the two share any area (touching edges do not count).
    bool overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    bool operator==(const Rect&) const = default;
};

// How one part of a widget looks: a texture (none: a plain colour) tinted by a colour.
struct GuiLook {
    Vec3 color = Vec3::one();
    float alpha = 1;
    TextureRef texture;
    bool operator==(const GuiLook& o) const {
        return color.exactlyEquals(o.color) && alpha == o.alpha && texture == o.texture;
    }
};

// The looks of the widgets. In scene data an object of the member names below, each look
// {"color": [r, g, b], "alpha": a, "texture": "textures/..."}; what is left out keeps
// these defaults.
struct GuiSkin {
    GuiLook horizontalTrack{{0.18f, 0.2f, 0.22f}, 0.8f, {}};
    GuiLook horizontalThumb{{0.92f, 0.92f, 0.88f}, 1, {}};
    GuiLook verticalTrack{{0.18f, 0.2f, 0.22f}, 0.8f, {}};
    GuiLook verticalThumb{{0.92f, 0.92f, 0.88f}, 1, {}};
    // The thumb's extent along the slider in pixels; 0 makes it as long as the slider is thick.
    float thumbLength = 0;
    bool operator==(const GuiSkin&) const = default;
};

enum class GuiPassKind { Layout, Input, Repaint };

class Gui {
public:
    struct TextureDraw {
        Rect rect;
        TextureRef texture; // none: a plain colour
        Vec3 color = Vec3::one();
        float alpha = 1;
        // Not empty: a line of text centred in rect, textPx pixels high, in place of a texture.
        std::string text;
        float textPx = 0;
    };

    GuiPassKind pass() const { return pass_; }
    // The input event of an Input pass.
    const PointerEvent* event() const { return pass_ == GuiPassKind::Input ? &event_ : nullptr; }
    // A widget took this pass's event; widgets called after it leave it alone.
    bool eventUsed() const { return used_; }
    void useEvent() { used_ = pass_ == GuiPassKind::Input; }
    Vec2 screenSize() const { return screen_; }
    float screenWidth() const { return screen_.x; }
    float screenHeight() const { return screen_.y; }

    // Drawing is recorded during the repaint pass and drawn over the 3D view, in call order.
    void drawTexture(Rect r, const TextureRef& texture, Vec3 color = Vec3::one(), float alpha = 1);
    // One line of text at `px` pixels, centred in `r`, in the built-in font.
    void drawText(Rect r, std::string_view text, float px, Vec3 color = Vec3::one(), float alpha = 1);
    void drawLook(Rect r, const GuiLook& look) { drawTexture(r, look.texture, look.color, look.alpha); }
    std::span<const TextureDraw> textureDraws() const { return {draws_.data(), drawCount_}; }

    // The skin of the widgets called after this, until the pass ends (each pass starts
    // with the default skin).
    void setSkin(const GuiSkin& skin) { skin_ = skin; }
    const GuiSkin& skin() const { return skin_; }

    // A slider over `r`: dragged by a pointer that went down on it (and followed outside it
    // until it lifts), left to right from leftValue to rightValue. Returns the value, always
    // within the range; a value that is not a number gives leftValue.
    float horizontalSlider(Rect r, float value, float leftValue, float rightValue);
    // The same, top to bottom from topValue to bottomValue.
    float verticalSlider(Rect r, float value, float topValue, float bottomValue);

    // Engine side.
    void beginFrame(Vec2 screen);
    void beginPass(GuiPassKind kind, PointerEvent e = {});

private:
    float slider(Rect r, float value, float start, float end, bool horizontal);

    // A widget that a pointer went down on holds that pointer until it lifts.
    struct Grab {
        int fingerId;
        int control;
    };

    GuiPassKind pass_ = GuiPassKind::Layout;
    PointerEvent event_;
    bool used_ = false;
    int nextControl_ = 0;
    Vec2 screen_{1280, 720};
    GuiSkin skin_;
    // Kept from frame to frame, only the first drawCount_ in use: refilling them reuses the
    // texture names' storage, so a steady frame's GUI allocates nothing.
    std::vector<TextureDraw> draws_;
    std::size_t drawCount_ = 0;
    std::vector<Grab> grabs_;
};

// A skin as a component field in scene data (defined with the reader in Gui.cpp).
template <class T, class Enable> struct FieldTraits;
template <> struct FieldTraits<GuiSkin, void> {
    static std::string name();
    static std::string read(const Value& v, GuiSkin& out, LoadContext& ctx);
    static Value write(const GuiSkin& s, const DumpContext& ctx);
};

} // namespace engine
