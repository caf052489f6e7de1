#pragma once
// The renderer's insides, shared by its parts: GlRenderer.cpp (start-up and the frame's order),
// GlScenePass.cpp (the shadow map, each camera's meshes, the particles) and GlUiPass.cpp (text,
// sprites and the UI on top). Only those three include it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/gl/GlApi.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Value.h"
#include "engine/core/World.h"
#include "engine/gl/GlBatcher.h"
#include "engine/gl/GlFont.h"
#include "engine/gl/GlMeshCache.h"
#include "engine/gl/GlQuadBatch.h"
#include "engine/gl/GlRenderer.h"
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

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kShadowSize = 1024;
// The small views (the target view, the radar) are for finding things, and at half the frame
// rate still follow the gun; each costs the software GL a tenth of the frame when redrawn.
constexpr int kSmallViewEvery = 2;
// Pixels per inch past which the 3D scene is drawn no finer: a phone at arm's length (30 cm)
// shows the eye about 300 (one arcminute); the UI keeps the screen's own.
constexpr float kSceneDensity = 330;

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

struct Lighting {
    Vec3 dir{0.35f, -0.8f, 0.45f};
    Vec3 color{1.0f, 0.96f, 0.88f};
    Vec3 ambient{0.36f, 0.4f, 0.48f};
    Vec3 skyTop{0.22f, 0.42f, 0.78f}, horizon{0.72f, 0.82f, 0.93f}, ground{0.42f, 0.4f, 0.36f};
    float fog = 0.004f;
    bool shadows = true;
    float shadowDistance = 60, shadowStrength = 0.75f;
};

// An orthographic projection onto the box from (l, b, -n) to (r, t, -f).
inline Mat4 ortho(float l, float r, float b, float t, float n, float f) {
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

struct GlRenderer::Impl {
    explicit Impl(const std::string& assetsDir) : textures(assetsDir), assets(assetsDir) {
        viewImages.reserve(8); // a scene has a few small views; none takes the heap in play
    }
    ~Impl() {
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        if (puffs.id) glDeleteTextures(1, &puffs.id);
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
        releaseSceneTarget();
        releaseViewImages(true);
    }

    std::string init(Prepared& p);
    // The 3D passes' programs and the shadow map, made for the first frame that draws a camera:
    // the boot and splash screens draw none, so the launch does not wait for the compiler.
    bool passesReady();
    std::string initPasses();
    enum class Passes { NotMade, Made, Failed } passes = Passes::NotMade;
    void render(Engine& e);
    void readLighting(const World& world, const GraphicsSettings& gfx);
    void gatherDraws(World& world);
    void shadowPass(const Camera* mainCam, GLuint target);
    // A camera's viewport in the target, in the target's pixels.
    struct ViewRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // `k` scales the camera's pixel rectangle to the target's size (`width` x `height`).
    static ViewRect viewRect(const Camera& cam, Vec2 screen, int width, int height, float k);
    // `smallView`: a view in a corner of the screen, which draws only what it is for.
    void drawCamera(const Camera& cam, Vec2 screen, ViewRect at, bool smallView);
    // A small view that clears its whole viewport is drawn into an image of its own, redrawn
    // every kSmallViewEvery-th frame (the views take turns) and copied to the screen between.
    void drawSmallView(const Camera& cam, Vec2 screen, ViewRect at, GLuint target, int turn);
    void releaseViewImages(bool all);
    // The camera's clear: sky, colour, depth or nothing.
    void clearView(const Camera& cam, Vec2 screen);
    void setMeshUniforms(const Camera& cam, const Mat4& viewProj);
    // A camera drawn later paints over every pixel of cameras[i]'s viewport (the action camera
    // over the main one), so drawing it would be wasted.
    bool coveredLater(std::size_t i, Vec2 screen) const;
    // The off-screen target a scaled-down scene is drawn into; false if the GL refuses it.
    bool sceneTarget(int width, int height);
    // Where this frame's 3D passes draw: the window, or the off-screen target at the scene's scale.
    struct SceneSurface {
        GLuint target = 0;
        int w = 0, h = 0;
    };
    SceneSurface sceneSurface(Engine& e, const GraphicsSettings& gfx, int width, int height);
    // Every camera in draw order into `surface`; `width` is the window's.
    void drawCameras(Vec2 screen, const SceneSurface& surface, int width);
    void releaseSceneTarget();
    void drawSeen(const GlMesh& mesh, const Mat4& model, const Sight& sight, bool inPieces);
    void drawParticles(const Camera& cam, Vec2 screen);
    // At a scene's first frame: every mesh (with its data for baking), texture with its mip
    // chain and font that the scene's objects and its template pools name, and room for all
    // their particles, so a frame of play takes nothing from the heap.
    void prepareScene(World& world);
    void prepareAsset(const Value& v);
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
    struct ViewImage {
        ObjectId camera;
        GLuint fbo = 0, color = 0, depth = 0;
        int w = 0, h = 0;
        long drawn = -1, used = -1; // frames
    };
    std::vector<ViewImage> viewImages;
    long frameNumber = 0;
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
    std::vector<const SceneObject*> preparing;
    std::vector<UiElement> elements;
    std::vector<UiTextureElement*> screenTextures;
    std::vector<GlFont::Quad> glyphs;
    bool clearOnly = false;
    // The scene whose first frame last let go of the images it did not draw.
    std::string sweptScene;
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

} // namespace engine::gl
