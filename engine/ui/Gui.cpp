#include "engine/ui/Gui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentType.h"
#include "engine/core/Value.h"

namespace engine {

void Gui::beginFrame(Vec2 screen) {
    if (draws_.empty()) {
        // Room made in the first frame: a HUD's bars and labels then take nothing from the heap.
        draws_.resize(128);
        for (TextureDraw& d : draws_) {
            d.texture.name.reserve(48);
            d.text.reserve(48);
        }
    }
    screen_ = screen;
    drawCount_ = 0;
    skin_ = GuiSkin{};
}

void Gui::beginPass(GuiPassKind kind, PointerEvent e) {
    pass_ = kind;
    event_ = e;
    used_ = false;
    // Numbering restarts here, so a slider gets the number under which an earlier pass stored its
    // hold.
    nextControl_ = 0;
    skin_ = GuiSkin{};
    // A finger going down again lets go of what it held: its widget may have gone away
    // before the release reached it.
    if (kind == GuiPassKind::Input && e.phase == PointerPhase::Began)
        std::erase_if(grabs_, [&e](const Grab& g) { return g.fingerId == e.fingerId; });
}

void Gui::drawTexture(Rect r, const TextureRef& texture, Vec3 color, float alpha) {
    if (pass_ != GuiPassKind::Repaint) return;
    if (drawCount_ == draws_.size()) draws_.emplace_back();
    TextureDraw& d = draws_[drawCount_++];
    d.rect = r;
    d.texture = texture;
    d.color = color;
    d.alpha = alpha;
    // A reused slot may still hold text from an earlier frame.
    d.text.clear();
}

void Gui::drawText(Rect r, std::string_view text, float px, Vec3 color, float alpha) {
    if (pass_ != GuiPassKind::Repaint || text.empty()) return;
    drawTexture(r, {}, color, alpha);
    // Taken after drawTexture, which may grow draws_ and move its entries. The pass check above
    // ensures that an entry was added.
    TextureDraw& d = draws_[drawCount_ - 1];
    d.text.assign(text); // the kept storage: a steady frame allocates nothing
    d.textPx = px;
}

float Gui::horizontalSlider(Rect r, float value, float leftValue, float rightValue) {
    return slider(r, value, leftValue, rightValue, true);
}

float Gui::verticalSlider(Rect r, float value, float topValue, float bottomValue) {
    return slider(r, value, topValue, bottomValue, false);
}

float Gui::slider(Rect r, float value, float start, float end, bool horizontal) {
    // Counted before the early return, so a slider with a bad range doesn't shift the numbers of
    // those after it.
    const int control = nextControl_++;
    if (!std::isfinite(start) || !std::isfinite(end)) return value;
    const float lo = std::min(start, end), hi = std::max(start, end);
    value = std::isfinite(value) ? std::clamp(value, lo, hi) : start;

    const float length = std::max(horizontal ? r.width : r.height, 0.0f);
    const float thick = horizontal ? r.height : r.width;
    // With no thumb length in the skin the thumb is square: a 200 by 20 horizontal slider gets a
    // thumb of 20 and a travel of 180.
    const float thumb = std::clamp(skin_.thumbLength > 0 ? skin_.thumbLength : thick, 0.0f, length);
    const float travel = length - thumb;
    // The thumb's centre follows the pointer; its ends are the two end values.
    auto valueAt = [&](Vec2 p) {
        // With r.x 10, width 200 and thumb 20, a pointer at x 110 gives 90 of 180, so t is 0.5 and
        // a range of 0 to 10 yields 5.
        const float along = (horizontal ? p.x - r.x : p.y - r.y) - thumb * 0.5f;
        const float t = travel > 0 ? clamp01(along / travel) : 0;
        return std::clamp(lerp(start, end, t), lo, hi);
    };

    // Once a slider has used the event, later ones ignore it, so where two overlap the first
    // called wins.
    if (pass_ == GuiPassKind::Input && !used_) {
        auto grab = std::find_if(grabs_.begin(), grabs_.end(),
                                 [this](const Grab& g) { return g.fingerId == event_.fingerId; });
        const PointerPhase phase = event_.phase;
        if (phase == PointerPhase::Began) {
            if (grab == grabs_.end() && r.contains(event_.position)) {
                grabs_.push_back({event_.fingerId, control});
                value = valueAt(event_.position);
                used_ = true;
            }
        } else if (grab != grabs_.end() && grab->control == control) {
            // The hold is matched by number, not position, so a drag goes on outside the
            // rectangle. A cancel leaves the passed value, clamped.
            if (phase != PointerPhase::Cancelled) value = valueAt(event_.position);
            if (phase == PointerPhase::Ended || phase == PointerPhase::Cancelled) grabs_.erase(grab);
            used_ = true;
        }
    } else if (pass_ == GuiPassKind::Repaint) {
        // Also right for reversed ends: from 10 to 0, a value of 7 gives -3 / -10 = 0.3. Equal
        // ends would divide by zero.
        const float t = end != start ? (value - start) / (end - start) : 0;
        const Rect thumbRect = horizontal ? Rect{r.x + t * travel, r.y, thumb, r.height}
                                          : Rect{r.x, r.y + t * travel, r.width, thumb};
        drawLook(r, horizontal ? skin_.horizontalTrack : skin_.verticalTrack);
        drawLook(thumbRect, horizontal ? skin_.horizontalThumb : skin_.verticalThumb);
    }
    return value;
}

// ---- The skin in scene data -------------------------------------------------------------

namespace {

std::string readLook(const Value& v, GuiLook& out, LoadContext& ctx) {
    if (v.kind() != Value::Kind::Object) return "expected an object, got " + std::string(v.kindName());
    for (const auto& [key, item] : v.members()) {
        std::string err;
        if (key == "color")
            err = FieldTraits<Vec3>::read(item, out.color, ctx);
        else if (key == "alpha")
            err = FieldTraits<float>::read(item, out.alpha, ctx);
        else if (key == "texture")
            err = FieldTraits<TextureRef>::read(item, out.texture, ctx);
        else
            return "unknown key \"" + key + "\" (expected color, alpha or texture)";
        if (!err.empty()) return key + ": " + err;
    }
    return {};
}

Value writeLook(const GuiLook& look, const DumpContext& ctx) {
    Value v = Value::object();
    v.set("color", FieldTraits<Vec3>::write(look.color, ctx));
    v.set("alpha", Value::number(look.alpha));
    v.set("texture", FieldTraits<TextureRef>::write(look.texture, ctx));
    return v;
}

// The member pointer lets reading and writing share one table of names.
struct LookKey {
    const char* name;
    GuiLook GuiSkin::*look;
};
constexpr LookKey kLooks[] = {
    {"horizontalTrack", &GuiSkin::horizontalTrack},
    {"horizontalThumb", &GuiSkin::horizontalThumb},
    {"verticalTrack", &GuiSkin::verticalTrack},
    {"verticalThumb", &GuiSkin::verticalThumb},
};

} // namespace

std::string FieldTraits<GuiSkin, void>::name() {
    return "GUI skin";
}

std::string FieldTraits<GuiSkin, void>::read(const Value& v, GuiSkin& out, LoadContext& ctx) {
    out = GuiSkin{};
    if (v.isNull()) return {};
    if (v.kind() != Value::Kind::Object) return "expected a skin object, got " + std::string(v.kindName());
    for (const auto& member : v.members()) {
        const std::string& key = member.first;
        const Value& item = member.second;
        if (key == "thumbLength") {
            if (auto err = FieldTraits<float>::read(item, out.thumbLength, ctx); !err.empty())
                return key + ": " + err;
            if (out.thumbLength < 0) return key + ": expected 0 or more";
            continue;
        }
        auto k = std::find_if(std::begin(kLooks), std::end(kLooks),
                              [&key](const LookKey& l) { return key == l.name; });
        if (k == std::end(kLooks))
            return "unknown skin key \"" + key +
                   "\" (expected horizontalTrack, horizontalThumb, verticalTrack, verticalThumb or "
                   "thumbLength)";
        if (auto err = readLook(item, out.*(k->look), ctx); !err.empty()) return key + "." + err;
    }
    return {};
}

Value FieldTraits<GuiSkin, void>::write(const GuiSkin& s, const DumpContext& ctx) {
    Value v = Value::object();
    for (const LookKey& k : kLooks) v.set(k.name, writeLook(s.*(k.look), ctx));
    v.set("thumbLength", Value::number(s.thumbLength));
    return v;
}

} // namespace engine
