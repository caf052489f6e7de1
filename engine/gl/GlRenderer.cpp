#include "engine/gl/GlRenderer.h"
#include "engine/render/GraphicsSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/gl/GlApi.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/gl/GlBatcher.h"
#include "engine/gl/GlFont.h"
#include "engine/gl/GlMeshCache.h"
#include "engine/gl/GlQuadBatch.h"
#include "engine/gl/GlShader.h"
#include "engine/gl/GlTextureCache.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiTextureElement.h"

namespace engine::gl {
namespace {

// Least size on screen of what a view draws, in pixels across: smaller shows nothing a player
// can make out (a far stone). A small view (the radar's map) keeps to what it is for, the
// buildings and vehicles, not the trees.
constexpr float kLeastPixels = 2;
constexpr float kLeastPixelsSmallView = 6;

// Whether a view shows a sphere: inside its volume, and at least its least size across.
class Sight {
public:
    Sight(const Camera& cam, const Camera::Frustum& fr, float viewHeight, float leastPixels)
        : fr_(fr), eye_(cam.transform().position()), orthographic_(cam.orthographic),
          leastPixels_(leastPixels) {
        // Pixels per world unit, at a distance of 1 for a perspective view.
        const float halfHeight = orthographic_
                                     ? std::max(1e-4f, cam.orthographicSize)
                                     : std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * 0.5f * kDegToRad);
        pixelsPerUnit_ = viewHeight / (2 * halfHeight);
    }
    bool sees(Vec3 centre, float radius) const {
        if (!fr_.sees(centre, radius)) return false;
        const float distance = orthographic_ ? 1.0f : std::max(1e-3f, (centre - eye_).length() - radius);
        return 2 * radius * pixelsPerUnit_ >= leastPixels_ * distance;
    }

private:
    const Camera::Frustum& fr_;
    Vec3 eye_;
    bool orthographic_;
    float leastPixels_;
    float pixelsPerUnit_ = 1;
};

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kShadowSize = 1024;

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aColor; // a batch's per part; else one value for the whole draw
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat3 uNormalMat;
uniform vec2 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;
flat out vec3 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vColor = aColor;
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv * uTiling;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

const char* kMeshFragment = R"(
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
flat in vec3 vColor;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSkyTop;
uniform vec3 uGround;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uCamPos;
uniform float uEmission;
uniform float uShadowMix;
out vec4 fragColor;

float lit() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    // One filtered tap: the comparison blends the four nearest texels, which softens the edge.
    return texture(uShadow, vec3(p.xy, p.z - 0.002));
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 base = vColor * texture(uTex, vUv).rgb;
    vec3 toLight = -uLightDir;
    float ndl = max(dot(n, toLight), 0.0);
    float shade = mix(1.0, lit(), uShadowMix);
    vec3 sky = mix(uGround, uSkyTop, n.y * 0.5 + 0.5);
    vec3 ambient = uAmbient * 0.7 + sky * 0.3;
    vec3 c = base * (ambient + uLightColor * ndl * shade);
    c = mix(c, base, uEmission);
    float d = length(uCamPos - vWorld) * uFogDensity;
    c = mix(c, uFogColor, 1.0 - exp(-d * d));
    fragColor = vec4(c, 1.0);
}
)";

const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The view ray is linear across the screen before it is normalised, so the vertices carry it.
const char* kSkyVertex = R"(
uniform vec3 uRayX;
uniform vec3 uRayY;
uniform vec3 uRayZ;
out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vRay = uRayX * p.x + uRayY * p.y + uRayZ;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uSkyTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    vec3 c = dir.y > 0.0 ? mix(uHorizon, uSkyTop, sqrt(dir.y)) : mix(uHorizon, uGround, min(1.0, -dir.y * 6.0));
    float sun = max(dot(dir, -uLightDir), 0.0);
    float glow = sun * sun;
    glow *= glow;
    glow *= glow; // eighth power
    float disc = clamp((sun - 0.9993) * 3000.0, 0.0, 1.0);
    c += uLightColor * (disc * 1.5 + glow * 0.15);
    fragColor = vec4(c, 1.0);
}
)";

Mat4 ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    std::fill(o.m, o.m + 16, 0.0f);
    o.m[0] = 2 / (r - l);
    o.m[5] = 2 / (t - b);
    o.m[10] = -2 / (f - n);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    o.m[15] = 1;
    return o;
}

// A view matrix like a camera's, for an eye looking along `forward`.
Mat4 lookAlong(Vec3 eye, Vec3 forward) {
    const Quat q = Quat::lookRotation(forward, std::fabs(forward.y) > 0.99f ? Vec3::forward() : Vec3::up());
    const Vec3 r = q * Vec3::right(), u = q * Vec3::up(), f = q * Vec3::forward();
    Mat4 v;
    const float m[16] = {r.x, u.x, -f.x, 0, r.y,          u.y,          -f.y,        0,
                         r.z, u.z, -f.z, 0, -dot(r, eye), -dot(u, eye), dot(f, eye), 1};
    std::copy(m, m + 16, v.m);
    return v;
}

struct Lighting {
    Vec3 dir{0.35f, -0.8f, 0.45f};
    Vec3 color{1.0f, 0.96f, 0.88f};
    Vec3 ambient{0.36f, 0.4f, 0.48f};
    Vec3 skyTop{0.22f, 0.42f, 0.78f}, horizon{0.72f, 0.82f, 0.93f}, ground{0.42f, 0.4f, 0.36f};
    float fog = 0.004f;
    bool shadows = true;
    float shadowDistance = 60, shadowStrength = 0.75f;
};

} // namespace

struct GlRenderer::Impl {
    explicit Impl(const std::string& assetsDir) : textures(assetsDir), assets(assetsDir) {}
    ~Impl() {
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        if (puffs.id) glDeleteTextures(1, &puffs.id);
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
        releaseSceneTarget();
    }

    std::string init(Prepared& p);
    // The 3D passes' programs and the shadow map, made for the first frame that draws a camera:
    // the boot and splash screens draw none, so the launch does not wait for the compiler.
    bool passesReady();
    std::string initPasses();
    enum class Passes { NotMade, Made, Failed } passes = Passes::NotMade;
    void render(Engine& e);
    void shadowPass(const Camera* mainCam, GLuint target);
    // `k` scales the camera's pixel rectangle to the target's size (`width` x `height`).
    void drawCamera(const Camera& cam, Vec2 screen, int width, int height, float k);
    // A camera drawn later paints over every pixel of cameras[i]'s viewport (the action camera
    // over the main one), so drawing it would be wasted.
    bool coveredLater(std::size_t i, Vec2 screen) const;
    // The off-screen target a scaled-down scene is drawn into; false if the GL refuses it.
    bool sceneTarget(int width, int height);
    void releaseSceneTarget();
    void drawSeen(const GlMesh& mesh, const Mat4& model, const Sight& sight, bool inPieces);
    void drawParticles(const Camera& cam, Vec2 screen);
    void drawUi(Engine& e, Vec2 screen);
    // The default font ("") is init()'s, baked with the strip's images.
    GlFont* font(const std::string& name);
    // A texture and the part of it to draw.
    struct Sprite2D {
        GLuint texture;
        float uv[4]; // x0, y0 (top), x1, y1
    };
    // White and the UI's built-in sprites come from the font atlas, so panels batch with text.
    Sprite2D uiSprite(const std::string& name);
    // The two built-in puffs share one texture, so most particles are one draw.
    Sprite2D particleSprite(const std::string& name);
    void uiQuad(const Sprite2D& s, Rect r, Vec3 color, float alpha);
    void uiText(const UiText& t, const UiElement& el);
    // Lines of text in `r` (y-up pixels), centred vertically; align < 0 left, 0 centre, > 0 right.
    void textBlock(const GlFont& f, std::string_view text, float px, Rect r, int align, Vec3 color,
                   float alpha);

    GlTextureCache textures;
    Assets assets;
    GlMeshCache meshes;
    GlQuadBatch batch;
    GlShader meshShader, depthShader, skyShader;
    struct {
        GLint model, viewProj, lightViewProj, normalMat, tiling, tex, shadow, lightDir, lightColor, ambient,
            skyTop, ground, fogColor, fogDensity, camPos, emission, shadowMix;
    } mu{};
    GLint depthMvp = -1;
    struct {
        GLint rayX, rayY, rayZ, skyTop, horizon, ground, lightDir, lightColor;
    } su{};
    GLuint shadowFbo = 0, shadowTex = 0, emptyVao = 0;
    bool shadowReady = false;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneW = 0, sceneH = 0;
    bool sceneFailed = false;
    Vec2 lastSceneSize;
    Mat4 lightViewProj;
    Lighting light;
    std::unordered_map<std::string, std::unique_ptr<GlFont>> fonts;
    std::unordered_map<std::string, Sprite2D> atlasSprites;
    GlTexture puffs;

    GlBatcher batcher;
    using Item = GlBatcher::Draw;
    std::vector<MeshRenderer*> renderers;
    std::vector<Item> items;
    std::vector<Camera*> cameras;
    std::vector<ParticleEmitter*> emitters;
    struct Sprite {
        float depth;
        const ParticleEmitter* emitter;
        int particle;
    };
    std::vector<Sprite> sprites;
    std::vector<UiElement> elements;
    std::vector<UiTextureElement*> screenTextures;
    std::vector<GlFont::Quad> glyphs;
    bool clearOnly = false;
    int drawCalls = 0;
    long triangles = 0;
};

struct GlRenderer::Prepared {
    static constexpr const char* kStripSprites[] = {"builtin:button", "builtin:round", "builtin:border"};
    std::unique_ptr<GlFont> font; // baked, not uploaded; null when it cannot be read
    std::string fontError;
    std::vector<GlFont::StripImage> strip; // where each of kStripSprites went
    std::vector<unsigned char> puffs;
    int puffsWidth = 0, puffsHeight = 0;
};

std::shared_ptr<GlRenderer::Prepared> GlRenderer::prepare() {
    auto p = std::make_shared<Prepared>();
    std::vector<unsigned char> pixels[std::size(Prepared::kStripSprites)];
    for (std::size_t i = 0; i < std::size(Prepared::kStripSprites); ++i) {
        int w = 0, h = 0;
        GlTextureCache::builtin(Prepared::kStripSprites[i], w, h, pixels[i]);
        p->strip.push_back({pixels[i].data(), w, h});
    }
    p->font = std::make_unique<GlFont>();
    p->fontError = p->font->bake(kDefaultFont, p->strip);
    if (!p->fontError.empty()) p->font.reset();
    for (GlFont::StripImage& im : p->strip) im.rgba = nullptr; // its pixels end here
    // Puffs side by side: the soft disc on the left, smoke on the right.
    std::vector<unsigned char> a, b;
    int aw, ah, bw, bh;
    GlTextureCache::builtin("builtin:particle", aw, ah, a);
    GlTextureCache::builtin("builtin:smoke", bw, bh, b);
    p->puffs.resize(std::size_t(aw + bw) * std::size_t(ah) * 4);
    for (int y = 0; y < ah; ++y) {
        std::copy_n(a.data() + std::size_t(y * aw) * 4, aw * 4,
                    p->puffs.data() + std::size_t(y * (aw + bw)) * 4);
        std::copy_n(b.data() + std::size_t(y * bw) * 4, bw * 4,
                    p->puffs.data() + std::size_t(y * (aw + bw) + aw) * 4);
    }
    p->puffsWidth = aw + bw;
    p->puffsHeight = ah;
    return p;
}

bool GlRenderer::Impl::passesReady() {
    if (passes == Passes::NotMade) {
        const std::string err = initPasses();
        passes = err.empty() ? Passes::Made : Passes::Failed;
        if (!err.empty()) log::error("renderer: the 3D passes cannot start (" + err + "); no camera draws");
    }
    return passes == Passes::Made;
}

std::string GlRenderer::Impl::initPasses() {
    if (auto err = meshShader.build("mesh", kMeshVertex, kMeshFragment); !err.empty()) return err;
    if (auto err = depthShader.build("depth", kDepthVertex, kDepthFragment); !err.empty()) return err;
    if (auto err = skyShader.build("sky", kSkyVertex, kSkyFragment); !err.empty()) return err;
    const GlShader& s = meshShader;
    mu = {s.uniform("uModel"),     s.uniform("uViewProj"),   s.uniform("uLightViewProj"),
          s.uniform("uNormalMat"), s.uniform("uTiling"),     s.uniform("uTex"),
          s.uniform("uShadow"),    s.uniform("uLightDir"),   s.uniform("uLightColor"),
          s.uniform("uAmbient"),   s.uniform("uSkyTop"),     s.uniform("uGround"),
          s.uniform("uFogColor"),  s.uniform("uFogDensity"), s.uniform("uCamPos"),
          s.uniform("uEmission"),  s.uniform("uShadowMix")};
    depthMvp = depthShader.uniform("uMvp");
    su = {skyShader.uniform("uRayX"),     skyShader.uniform("uRayY"),      skyShader.uniform("uRayZ"),
          skyShader.uniform("uSkyTop"),   skyShader.uniform("uHorizon"),   skyShader.uniform("uGround"),
          skyShader.uniform("uLightDir"), skyShader.uniform("uLightColor")};
    glGenVertexArrays(1, &emptyVao);

    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    shadowReady = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadowReady) log::warning("renderer: no shadow map on this GL; drawing without shadows");
    return {};
}

std::string GlRenderer::Impl::init(Prepared& p) {
    if (auto err = batch.init(); !err.empty()) return err;
    if (!p.font) {
        log::warning("renderer: " + p.fontError);
        return "no font: " + std::string(kDefaultFont) + " cannot be read";
    }
    p.font->upload();
    GlFont* f = (fonts[""] = std::move(p.font)).get();
    for (std::size_t i = 0; i < p.strip.size(); ++i) {
        if (!p.strip[i].placed) continue;
        Sprite2D& sp = atlasSprites[Prepared::kStripSprites[i]] = {f->texture(), {}};
        std::copy_n(p.strip[i].uv, 4, sp.uv);
    }
    puffs = GlTextureCache::upload(p.puffs.data(), p.puffsWidth, p.puffsHeight);
    glBindTexture(GL_TEXTURE_2D, puffs.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return {};
}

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

bool GlRenderer::Impl::sceneTarget(int width, int height) {
    if (sceneFbo && sceneW == width && sceneH == height) return true;
    if (sceneFailed) return false;
    releaseSceneTarget();
    glGenRenderbuffers(1, &sceneColor);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        // Once: the scene is then drawn at full size.
        log::warning("renderer: no off-screen target on this GL; drawing the scene at full size");
        releaseSceneTarget();
        sceneFailed = true;
        return false;
    }
    sceneW = width;
    sceneH = height;
    return true;
}

void GlRenderer::Impl::releaseSceneTarget() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneW = sceneH = 0;
}

void GlRenderer::Impl::shadowPass(const Camera* mainCam, GLuint target) {
    if (!shadowReady || !light.shadows || !mainCam) return;
    const Vec3 d = light.dir;
    const float reach = light.shadowDistance;
    const Vec3 focus = mainCam->transform().position() + mainCam->transform().forward() * (reach * 0.45f);
    const float half = reach * 0.6f;
    // Snapped to whole shadow texels so the edges do not crawl as the camera moves.
    Mat4 view = lookAlong(focus - d * (reach * 2), d);
    const float texel = 2 * half / float(kShadowSize);
    Vec3 f = view.transformPoint(focus);
    view.m[12] -= f.x - std::floor(f.x / texel) * texel;
    view.m[13] -= f.y - std::floor(f.y / texel) * texel;
    lightViewProj = ortho(-half, half, -half, half, 0.1f, reach * 4) * view;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    depthShader.use();
    for (const Item& it : items) {
        if (!it.renderer->castShadows) continue;
        // Only what lies across the shadow map's square can cast into it (depth is not bounded:
        // a tall caster far up the light's ray still shades the ground in the square).
        const Vec3 c = view.transformPoint(it.centre);
        if (std::fabs(c.x) > half + it.radius || std::fabs(c.y) > half + it.radius) continue;
        const Mat4 mvp = lightViewProj * it.model;
        glUniformMatrix4fv(depthMvp, 1, GL_FALSE, mvp.m);
        glBindVertexArray(it.mesh->vao);
        glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls;
        triangles += it.mesh->indexCount / 3;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

bool GlRenderer::Impl::coveredLater(std::size_t i, Vec2 screen) const {
    const Rect in = cameras[i]->pixelRect(screen);
    for (std::size_t j = i + 1; j < cameras.size(); ++j) {
        const Camera& c = *cameras[j];
        if (c.clear() != Camera::Clear::Sky && c.clear() != Camera::Clear::Color) continue;
        const Rect out = c.pixelRect(screen);
        if (out.x <= in.x && out.y <= in.y && out.x + out.width >= in.x + in.width &&
            out.y + out.height >= in.y + in.height)
            return true;
    }
    return false;
}

void GlRenderer::Impl::drawCamera(const Camera& cam, Vec2 screen, int width, int height, float k) {
    const Rect pr = cam.pixelRect(screen);
    const int x = int(std::lround(pr.x * k)), y = int(std::lround(pr.y * k));
    const int w = std::min(int(std::lround(pr.width * k)), width - x),
              h = std::min(int(std::lround(pr.height * k)), height - y);
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const Mat4 vp = cam.viewProjection(screen);
    switch (cam.clear()) {
    case Camera::Clear::Sky:
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        skyShader.use();
        {
            // World ray through a point of the viewport at ndc (x, y): rayX x + rayY y + rayZ.
            const Quat q = cam.transform().rotation();
            const Mat4 p = cam.projectionMatrix(cam.aspect(screen));
            const float kx = cam.orthographic ? 0.0f : 1 / p.m[0], ky = cam.orthographic ? 0.0f : 1 / p.m[5];
            const Vec3 rx = q * Vec3::right() * kx, ry = q * Vec3::up() * ky, rz = q * Vec3::forward();
            glUniform3f(su.rayX, rx.x, rx.y, rx.z);
            glUniform3f(su.rayY, ry.x, ry.y, ry.z);
            glUniform3f(su.rayZ, rz.x, rz.y, rz.z);
        }
        glUniform3f(su.skyTop, light.skyTop.x, light.skyTop.y, light.skyTop.z);
        glUniform3f(su.horizon, light.horizon.x, light.horizon.y, light.horizon.z);
        glUniform3f(su.ground, light.ground.x, light.ground.y, light.ground.z);
        glUniform3f(su.lightDir, light.dir.x, light.dir.y, light.dir.z);
        glUniform3f(su.lightColor, light.color.x, light.color.y, light.color.z);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls;
        break;
    case Camera::Clear::Color:
        glClearColor(cam.background.x, cam.background.y, cam.background.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case Camera::Clear::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case Camera::Clear::None:
        break;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // World space is left-handed (+z forward) and the view flips z, so outward faces wind clockwise.
    glFrontFace(GL_CW);
    meshShader.use();
    const Vec3 cp = cam.transform().position();
    glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, vp.m);
    glUniformMatrix4fv(mu.lightViewProj, 1, GL_FALSE, lightViewProj.m);
    glUniform3f(mu.lightDir, light.dir.x, light.dir.y, light.dir.z);
    glUniform3f(mu.lightColor, light.color.x, light.color.y, light.color.z);
    glUniform3f(mu.ambient, light.ambient.x, light.ambient.y, light.ambient.z);
    glUniform3f(mu.skyTop, light.skyTop.x, light.skyTop.y, light.skyTop.z);
    glUniform3f(mu.ground, light.ground.x, light.ground.y, light.ground.z);
    glUniform3f(mu.fogColor, light.horizon.x, light.horizon.y, light.horizon.z);
    glUniform1f(mu.fogDensity, cam.orthographic ? 0.0f : light.fog);
    glUniform3f(mu.camPos, cp.x, cp.y, cp.z);
    glUniform1i(mu.tex, 0);
    glUniform1i(mu.shadow, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    // Back on unit 0 at once: a texture loaded on first use below binds where the unit points,
    // and on unit 1 it would take the shadow map's place (WebGL then refuses every draw).
    glActiveTexture(GL_TEXTURE0);
    const bool shadowsOn = shadowReady && light.shadows;
    const Camera::Frustum fr = cam.frustum(screen);
    GLuint boundTex = 0;
    // A view in a corner of the screen (the top view, the radar) is for finding things: it
    // leaves out the small scenery and the particles, which are most of what it would draw.
    const bool smallView = 4 * std::int64_t(w) * h < std::int64_t(width) * height;
    const Sight sight(cam, fr, float(h), smallView ? kLeastPixelsSmallView : kLeastPixels);
    for (const Item& it : items) {
        if ((smallView && it.smallProps) || !sight.sees(it.centre, it.radius)) continue;
        const MeshRenderer& r = *it.renderer;
        glUniformMatrix4fv(mu.model, 1, GL_FALSE, it.model.m);
        glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, it.normal.m);
        if (it.batched) {
            glUniform2f(mu.tiling, 1, 1);
        } else {
            glUniform2f(mu.tiling, r.tiling.x, r.tiling.y);
            glVertexAttrib3f(3, r.color.x, r.color.y, r.color.z);
        }
        glUniform1f(mu.emission, clamp01(r.emission));
        glUniform1f(mu.shadowMix, shadowsOn && r.receiveShadows ? light.shadowStrength : 0.0f);
        const GLuint tex = textures.get(r.texture.name).id;
        if (tex != boundTex) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, tex);
            boundTex = tex;
        }
        glBindVertexArray(it.mesh->vao);
        // The main view draws a batch whole (one call), a small one only the parts it sees.
        drawSeen(*it.mesh, it.model, sight, smallView || !it.batched);
    }
    glBindVertexArray(0);
    fprintf(stderr, "camera %s: %ld tris so far, %d draws, %dx%d\n", cam.object().name().c_str(), triangles,
            drawCalls, w, h);
    glDisable(GL_CULL_FACE);
    if (!smallView) drawParticles(cam, screen);
    glDisable(GL_SCISSOR_TEST);
}

// A mesh in pieces (the ground's squares, a batch's parts) draws, `inPieces`, only the pieces
// the camera sees, a run of neighbours in one call.
void GlRenderer::Impl::drawSeen(const GlMesh& mesh, const Mat4& model, const Sight& sight, bool inPieces) {
    auto draw = [&](std::uint32_t first, std::uint32_t count) {
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::uintptr_t(first) * sizeof(std::uint32_t)));
        ++drawCalls;
        triangles += long(count / 3);
    };
    if (!inPieces || mesh.chunks.empty()) return draw(0, std::uint32_t(mesh.indexCount));
    const float scale = maxScale(model);
    std::uint32_t first = 0, count = 0;
    for (const MeshData::Chunk& c : mesh.chunks) {
        if (sight.sees(model.transformPoint(c.centre), c.radius * scale)) {
            if (count == 0) first = c.first;
            if (first + count == c.first) {
                count += c.count;
                continue;
            }
            draw(first, count);
            first = c.first;
            count = c.count;
        } else if (count > 0) {
            draw(first, count);
            count = 0;
        }
    }
    if (count > 0) draw(first, count);
}

void GlRenderer::Impl::drawParticles(const Camera& cam, Vec2 screen) {
    sprites.clear();
    const Vec3 cp = cam.transform().position(), fwd = cam.transform().forward();
    for (const ParticleEmitter* e : emitters)
        for (int i = 0; i < e->count(); ++i) {
            const float d = dot(e->positionOf(i) - cp, fwd);
            if (d > cam.nearClip) sprites.push_back({d, e, i});
        }
    if (sprites.empty()) return;
    // Far to near, so smoke in front covers what is behind it.
    std::sort(sprites.begin(), sprites.end(),
              [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
    const Quat q = cam.transform().rotation();
    const Vec3 right = q * Vec3::right(), up = q * Vec3::up();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    const Mat4 vp = cam.viewProjection(screen);
    batch.begin(vp.m);
    for (const Sprite& s : sprites) {
        const ParticleEmitter& e = *s.emitter;
        const ParticleEmitter::Particle p = e.particle(s.particle);
        const float half = e.sizeOf(p) * 0.5f;
        const float a = clamp01(e.alphaOf(p));
        if (half <= 0 || a <= 0) continue;
        const Vec3 c = e.colorOf(p);
        const float cs = std::cos(p.spin), sn = std::sin(p.spin);
        const Vec3 rx = (right * cs + up * sn) * half, uy = (up * cs - right * sn) * half;
        const float out = e.additive ? 0.0f : a; // additive light covers nothing
        const Vec3 corners[4] = {p.position - rx - uy, p.position + rx - uy, p.position + rx + uy,
                                 p.position - rx + uy};
        const Sprite2D sp = particleSprite(e.texture.name);
        const float uv[4][2] = {
            {sp.uv[0], sp.uv[3]}, {sp.uv[2], sp.uv[3]}, {sp.uv[2], sp.uv[1]}, {sp.uv[0], sp.uv[1]}};
        GlQuadBatch::Vertex v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = {corners[k].x, corners[k].y, corners[k].z, uv[k][0], uv[k][1],
                    c.x * a,      c.y * a,      c.z * a,      out};
        batch.quad(sp.texture, v);
    }
    batch.end();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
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

void GlRenderer::Impl::render(Engine& e) {
    const Vec2 screen = e.screenSize();
    const int width = int(screen.x), height = int(screen.y);
    batch.drawCalls() = 0;
    drawCalls = 0;
    triangles = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.05f, 0.05f, 0.06f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (clearOnly) return;

    World& world = e.world();
    const GraphicsSettings& gfx = e.graphics();
    MeshRenderer::updateVisibility(world, screen);
    light = Lighting{};
    if (const Light* l = Light::main(world)) {
        light.dir = l->direction();
        light.color = l->color * l->intensity;
        light.ambient = l->ambient;
        light.skyTop = l->skyTop;
        light.horizon = l->skyHorizon;
        light.ground = l->groundColor;
        light.fog = std::max(0.0f, l->fogDensity);
        light.shadows = l->shadows;
        light.shadowDistance = std::max(1.0f, l->shadowDistance);
        light.shadowStrength = clamp01(l->shadowStrength);
    }
    light.dir = light.dir.normalized();
    if (light.dir.sqrLength() < 0.5f) light.dir = Vec3{0, -1, 0};
    // Off in the settings: no shadow pass, and no mesh samples the map.
    light.shadows = light.shadows && gfx.shadows;

    world.findComponents<MeshRenderer>(renderers);
    batcher.update(renderers, meshes, items);
    // Small things first: the ground, drawn last, then skips the pixels they already cover.
    // Ties by object, so the order is the same every run (std::stable_sort would take a buffer
    // from the heap on every call).
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.radius != b.radius) return a.radius < b.radius;
        const ObjectId x = a.renderer->object().id(), y = b.renderer->object().id();
        return x.index < y.index || (x.index == y.index && x.generation < y.generation);
    });
    world.findComponents<ParticleEmitter>(emitters);
    std::erase_if(emitters, [](const ParticleEmitter* p) { return !p->enabled() || p->count() == 0; });

    Camera::drawOrder(world, cameras);
    if (!cameras.empty() && !passesReady()) cameras.clear();
    // A scaled-down scene is drawn off screen and stretched over the window; the UI and the
    // GUI are drawn after it at full size, so text stays sharp.
    const float k = std::isfinite(gfx.renderScale) ? std::clamp(gfx.renderScale, 0.5f, 1.0f) : 1.0f;
    int sw = width, sh = height;
    GLuint target = 0;
    if (k < 1) {
        const int w = std::max(1, int(std::lround(float(width) * k))),
                  h = std::max(1, int(std::lround(float(height) * k)));
        if (sceneTarget(w, h)) {
            target = sceneFbo;
            sw = w;
            sh = h;
        }
    }
    const float kx = target ? float(sw) / float(width) : 1.0f;
    shadowPass(Camera::main(world), target);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, sw, sh);
    if (target) {
        glClearColor(0.05f, 0.05f, 0.06f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (std::size_t i = 0; i < cameras.size(); ++i)
        if (!coveredLater(i, screen)) drawCamera(*cameras[i], screen, sw, sh, kx);
    if (target) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ++drawCalls;
    }
    lastSceneSize = {float(sw), float(sh)};
    glViewport(0, 0, width, height);
    drawUi(e, screen);
    drawCalls += batch.drawCalls();
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::create(const std::string& assetsDir, std::string& error,
                                               std::shared_ptr<Prepared> prepared) {
    if (!prepared) prepared = prepare();
    auto impl = std::make_unique<Impl>(assetsDir);
    error = impl->init(*prepared);
    if (!error.empty()) return nullptr;
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

void GlRenderer::render(Engine& engine) {
    impl_->render(engine);
}
int GlRenderer::drawCalls() const {
    return impl_->drawCalls;
}

long GlRenderer::triangles() const {
    return impl_->triangles;
}
Vec2 GlRenderer::sceneSize() const {
    return impl_->lastSceneSize;
}
void GlRenderer::setClearOnly(bool on) {
    impl_->clearOnly = on;
}
void GlRenderer::finish() const {
    glFinish();
}

void GlRenderer::readPixels(int width, int height, std::vector<unsigned char>& rgba) const {
    rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom row first.
    const std::size_t row = std::size_t(width) * 4;
    std::vector<unsigned char> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* a = rgba.data() + std::size_t(y) * row;
        unsigned char* b = rgba.data() + std::size_t(height - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
}

} // namespace engine::gl
