#include "engine/gl/GlRendererImpl.h"

namespace engine::gl {

GlRenderer::Impl::Sprite2D GlRenderer::Impl::uiSprite(const std::string& name) {
    GlFont* f = font("");
    if (name.empty() || name == "builtin:white") {
        const Vec2 w = f->whiteUv();
        return {f->texture(), {w.x, w.y, w.x, w.y}};
    }
    if (auto it = atlasSprites.find(name); it != atlasSprites.end()) return it->second;
    return {textures.get(name).id, {0, 0, 1, 1}};
}

GlRenderer::Impl::Sprite2D GlRenderer::Impl::particleSprite(const std::string& name) {
    const float half = 0.5f, inset = 0.5f / float(std::max(puffs.width, 1));
    if (name.empty() || name == "builtin:particle") return {puffs.id, {inset, 0, half - inset, 1}};
    if (name == "builtin:smoke") return {puffs.id, {half + inset, 0, 1 - inset, 1}};
    return {textures.get(name).id, {0, 0, 1, 1}};
}

GlFont* GlRenderer::Impl::font(const std::string& name) {
    if (auto it = fonts.find(name); it != fonts.end()) return it->second ? it->second.get() : font("");
    auto f = std::make_unique<GlFont>();
    std::string path =
        name.empty() || name.rfind("builtin:", 0) == 0 ? std::string(kDefaultFont) : assets.pathOf(name);
    std::string err = path.empty() ? "\"" + name + "\" is not a valid asset name" : f->load(path);
    if (!err.empty()) {
        log::warning("renderer: " + err + (name.empty() ? "" : "; using the built-in font"));
        if (name.empty()) return nullptr;
        GlFont* fallback = font("");
        fonts[name] = nullptr;
        return fallback;
    }
    return (fonts[name] = std::move(f)).get();
}

void GlRenderer::Impl::uiQuad(const Sprite2D& sp, Rect r, Vec3 c, float a) {
    if (a <= 0 || r.width == 0 || r.height == 0) return;
    const float pr = c.x * a, pg = c.y * a, pb = c.z * a;
    const float u0 = sp.uv[0], v0 = sp.uv[1], u1 = sp.uv[2], v1 = sp.uv[3];
    // Image row 0 is its top: v0 at the top edge.
    const GlQuadBatch::Vertex v[4] = {{r.x, r.y, 0, u0, v1, pr, pg, pb, a},
                                      {r.x + r.width, r.y, 0, u1, v1, pr, pg, pb, a},
                                      {r.x + r.width, r.y + r.height, 0, u1, v0, pr, pg, pb, a},
                                      {r.x, r.y + r.height, 0, u0, v0, pr, pg, pb, a}};
    batch.quad(sp.texture, v);
}

void GlRenderer::Impl::uiText(const UiText& t, const UiElement& el) {
    if (t.text.empty() || t.alpha <= 0) return;
    if (GlFont* f = font(t.font.name))
        textBlock(*f, t.text, t.fontSize * el.pixelScale.y, el.screen, t.horizontalAlignment(), t.color,
                  t.alpha);
}

void GlRenderer::Impl::textBlock(const GlFont& f, std::string_view all, float px, Rect r, int align,
                                 Vec3 color, float a) {
    if (px < 1 || a <= 0) return;
    const float lh = f.lineHeight(px);
    int lines = 1;
    for (char ch : all) lines += ch == '\n';
    // Top of the first line, in y-up pixels: the block is centred vertically.
    float top = r.y + r.height * 0.5f + lh * float(lines) * 0.5f;
    while (true) {
        const std::size_t nl = all.find('\n');
        const std::string_view line = all.substr(0, nl);
        const float w = f.measure(line, px);
        const float x = align < 0 ? r.x : align > 0 ? r.x + r.width - w : r.x + (r.width - w) * 0.5f;
        glyphs.clear();
        f.layout(line, px, std::round(x), glyphs);
        const float cr = color.x * a, cg = color.y * a, cb = color.z * a;
        const float base = std::round(top);
        for (const GlFont::Quad& q : glyphs) {
            const float y0 = base - q.y1, y1 = base - q.y0;
            const GlQuadBatch::Vertex v[4] = {{q.x0, y0, 0, q.u0, q.v1, cr, cg, cb, a},
                                              {q.x1, y0, 0, q.u1, q.v1, cr, cg, cb, a},
                                              {q.x1, y1, 0, q.u1, q.v0, cr, cg, cb, a},
                                              {q.x0, y1, 0, q.u0, q.v0, cr, cg, cb, a}};
            batch.quad(f.texture(), v);
        }
        top -= lh;
        if (nl == std::string_view::npos) break;
        all.remove_prefix(nl + 1);
    }
}

void GlRenderer::Impl::drawUi(Engine& e, Vec2 screen) {
    World& world = e.world();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const Mat4 proj = ortho(0, screen.x, 0, screen.y, -1, 1);
    batch.begin(proj.m);

    world.findComponents<UiTextureElement>(screenTextures);
    for (const UiTextureElement* t : screenTextures)
        if (t->enabled()) uiQuad(uiSprite(t->texture.name), t->screenRect(screen), t->color, t->alpha);

    UiSystem::layout(world, screen, elements);
    for (const UiElement& el : elements) {
        const SceneObject& o = *el.object;
        const UiButton* button = o.getComponent<UiButton>();
        if (button && !button->enabled()) button = nullptr;
        const UiImage* image = o.getComponent<UiImage>();
        if (image && !image->enabled()) image = nullptr;
        if (image || (button && button->sprite.exists())) {
            const SpriteRef& sprite = button && button->sprite.exists() ? button->sprite : image->sprite;
            Vec3 c = image ? image->color : Vec3::one();
            float a = image ? image->alpha : 1.0f;
            if (button) {
                c = scale(c, button->tint());
                a *= button->tintAlpha();
            }
            uiQuad(uiSprite(sprite.name), el.screen, c, a);
        }
        if (const UiText* t = o.getComponent<UiText>(); t && t->enabled()) uiText(*t, el);
    }

    // The immediate-mode GUI and the overlays, in pixels from the top-left.
    for (const Gui::TextureDraw& d : e.gui().textureDraws()) {
        const Rect r{d.rect.x, screen.y - d.rect.y - d.rect.height, d.rect.width, d.rect.height};
        if (d.text.empty())
            uiQuad(uiSprite(d.texture.name), r, d.color, d.alpha);
        else if (GlFont* f = font(""))
            textBlock(*f, d.text, d.textPx, r, 0, d.color, d.alpha);
    }
    batch.end();
    glDisable(GL_BLEND);
}

} // namespace engine::gl
