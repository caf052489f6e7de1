#include "engine/gl/GlRenderer.h"
#include "engine/render/GraphicsSettings.h"

#include "engine/gl/GlRendererImpl.h"
#include "engine/scene/SceneManager.h"

namespace engine::gl {
namespace {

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

// Above the horizon the square root makes the colour leave uHorizon quickly; below it the full
// ground colour is reached at dir.y = -1/6. The sun disc ramps up from a cosine of 0.9993 and is
// full 1/3000 later.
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

} // namespace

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
    batch.drawAsGreyAlpha(f->texture());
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

// The main light's settings, or the default sun's.
void GlRenderer::Impl::readLighting(const World& world, const GraphicsSettings& gfx) {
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
}

// The frame's mesh draws (batched), smallest first, and its particle emitters.
void GlRenderer::Impl::gatherDraws(World& world) {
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
}

namespace {

// Asset fields are read through their dump form, which names no object.
class NoPaths final : public DumpContext {
public:
    std::string pathOf(const SceneObject&) const override { return {}; }
};

std::size_t meshesUnder(const SceneObject& o) {
    std::size_t n = o.getComponent<MeshRenderer>() ? 1 : 0;
    for (const Transform* c : o.transform().children()) n += meshesUnder(c->object());
    return n;
}

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

} // namespace

void GlRenderer::Impl::prepareAsset(const Value& v) {
    if (v.kind() == Value::Kind::Array) {
        for (const Value& item : v.items()) prepareAsset(item);
        return;
    }
    if (v.kind() != Value::Kind::String) return;
    const std::string& name = v.asString();
    if (endsWith(name, ".ttf") || endsWith(name, ".otf")) {
        font(name);
    } else if (endsWith(name, ".png") || endsWith(name, ".jpg") ||
               (name.rfind("builtin:", 0) == 0 && name != "builtin:particle" && name != "builtin:smoke")) {
        uiSprite(name); // an image: from the atlas, else the cache (sounds name neither)
    }
}

void GlRenderer::Impl::prepareScene(World& world) {
    preparing.assign(world.objects().begin(), world.objects().end());
    const std::size_t inScene = preparing.size();
    world.pooledObjects(preparing);
    const std::size_t pooled = preparing.size() - inScene, objects = inScene + pooled * World::kPoolCopies;
    const NoPaths noPaths;
    std::size_t particles = 0, meshCount = 0, emitterCount = 0;
    for (std::size_t i = 0; i < preparing.size(); ++i) {
        const std::size_t copies = i < inScene ? 1 : World::kPoolCopies;
        for (const auto& c : preparing[i]->components()) {
            if (const auto* m = dynamic_cast<const MeshRenderer*>(c.get())) {
                meshes.get(*m);
                if (m->kind() != MeshKind::Terrain) meshes.data(*m);
                batcher.prepare(*m);
                meshCount += copies;
            } else if (const auto* p = dynamic_cast<const ParticleEmitter*>(c.get())) {
                particles += copies * std::size_t(std::max(0, p->maxParticles));
                emitterCount += copies;
            }
            for (const auto& f : c->type().fields)
                if (f->typeName.find("asset") != std::string::npos) prepareAsset(f->write(*c, noPaths));
        }
    }
    sprites.reserve(particles);
    renderers.reserve(meshCount);
    items.reserve(meshCount);
    emitters.reserve(emitterCount);
    // A group for each spawned copy and each part of the scene that starts to move, of up to
    // as many parts as a template has.
    std::size_t parts = 32;
    for (std::size_t i = inScene; i < preparing.size(); ++i)
        if (!preparing[i]->transform().parent()) parts = std::max(parts, meshesUnder(*preparing[i]));
    batcher.reserve(2 * objects, pooled * World::kPoolCopies + 64, parts);
}

GlRenderer::Impl::SceneSurface GlRenderer::Impl::sceneSurface(Engine& e, const GraphicsSettings& gfx,
                                                              int width, int height) {
    // A scaled-down scene is drawn off screen and stretched over the window; the UI and the
    // GUI are drawn after it at full size, so text stays sharp.
    float k = std::isfinite(gfx.renderScale) ? std::clamp(gfx.renderScale, 0.5f, 1.0f) : 1.0f;
    if (e.dpi() > kSceneDensity) k = std::max(0.5f, std::min(k, kSceneDensity / e.dpi()));
    if (k < 1) {
        const int w = std::max(1, int(std::lround(float(width) * k))),
                  h = std::max(1, int(std::lround(float(height) * k)));
        if (sceneTarget(w, h)) return {sceneFbo, w, h};
    }
    return {0, width, height};
}

void GlRenderer::Impl::drawCameras(Vec2 screen, const SceneSurface& surface, int width) {
    const int sw = surface.w, sh = surface.h;
    const float kx = surface.target ? float(sw) / float(width) : 1.0f;
    int turn = 0;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        if (coveredLater(i, screen)) continue;
        const Camera& cam = *cameras[i];
        const ViewRect at = viewRect(cam, screen, sw, sh, kx);
        if (at.w <= 0 || at.h <= 0) continue;
        // A view in a corner of the screen (the top view, the radar) is for finding things: it
        // leaves out the small scenery and the particles, which are most of what it would draw.
        const bool smallView = 4 * std::int64_t(at.w) * at.h < std::int64_t(sw) * sh;
        const bool opaque = cam.clear() == Camera::Clear::Sky || cam.clear() == Camera::Clear::Color;
        if (smallView && opaque)
            drawSmallView(cam, screen, at, surface.target, turn++);
        else
            drawCamera(cam, screen, at, smallView);
    }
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

    // Art the last scene drew and this one does not (the menu's, in a mission) is let go once
    // this scene's first frame is drawn.
    const bool sweep = !e.scenes().loading() && e.scenes().currentName() != sweptScene;
    World& world = e.world();
    if (sweep) {
        textures.forgetUse();
        sweptScene = e.scenes().currentName();
        prepareScene(world);
    }
    const GraphicsSettings& gfx = e.graphics();
    MeshRenderer::updateVisibility(world, screen);
    readLighting(world, gfx);
    gatherDraws(world);

    Camera::drawOrder(world, cameras);
    if (!cameras.empty() && !passesReady()) cameras.clear();
    const SceneSurface surface = sceneSurface(e, gfx, width, height);
    shadowPass(Camera::main(world), surface.target);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.target);
    glViewport(0, 0, surface.w, surface.h);
    if (surface.target) {
        glClearColor(0.05f, 0.05f, 0.06f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    drawCameras(screen, surface, width);
    if (surface.target) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, surface.w, surface.h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ++drawCalls;
    }
    lastSceneSize = {float(surface.w), float(surface.h)};
    glViewport(0, 0, width, height);
    drawUi(e, screen);
    drawCalls += batch.drawCalls();
    if (sweep) {
        textures.releaseUnused();
        releaseViewImages(false);
    }
    ++frameNumber;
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

TextureMemory GlRenderer::textureMemory() const {
    TextureMemory m;
    impl_->textures.addTo(m);
    for (const auto& [name, f] : impl_->fonts)
        if (f) m.add(f->bytes());
    if (impl_->puffs.id) m.add(impl_->puffs.bytes);
    // Depth kept in 32 bits, as GLs store a 24-bit depth.
    if (impl_->shadowTex) m.add(textureBytes(kShadowSize, kShadowSize, 1, 4));
    return m;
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

// Copies the window framebuffer, four bytes per pixel with the top row first. Width and height
// come from the caller and should not exceed the window, since pixels outside it are undefined.
void GlRenderer::readPixels(int width, int height, std::vector<unsigned char>& rgba) const {
    rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom row first.
    const std::size_t row = std::size_t(width) * 4;
    std::vector<unsigned char> tmp(row);
    // Swaps rows from the outside in. With a height of 5 it exchanges 0 with 4 and 1 with 3, and
    // the middle row stays.
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* a = rgba.data() + std::size_t(y) * row;
        unsigned char* b = rgba.data() + std::size_t(height - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
}

} // namespace engine::gl
