#pragma once
// The GLES 3 renderer: each enabled camera in depth order draws the sky, the lit and shadowed
// meshes and the particles into its viewport; then screen-space textures, the retained UI and
// the immediate-mode GUI (with the overlays) go on top. Needs a current GLES 3 context; no
// GL type shows here, so the runner can hold one without the GL headers.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace engine::gl {

class GlRenderer final : public Renderer {
public:
    // The start-up work that needs no GL context (the default font baked with the UI's built-in
    // sprites, the particle puffs), which may run on another thread while the window opens.
    struct Prepared;
    static std::shared_ptr<Prepared> prepare();
    // Compiles the shaders and makes the shared resources, from `prepared` when given; nullptr
    // with `error` set on failure.
    static std::unique_ptr<GlRenderer> create(const std::string& assetsDir, std::string& error,
                                              std::shared_ptr<Prepared> prepared = nullptr);
    ~GlRenderer() override;

    void render(Engine& engine) override;

    // Draw calls of the last frame.
    int drawCalls() const;
    // Triangles the last frame's scene passes drew (each camera's and the shadow map's).
    long triangles() const;
    // The pixels the 3D scene was drawn at in the last frame (the window's, times the render scale).
    Vec2 sceneSize() const;
    // A frame that only clears the screen: the baseline benchmarks compare against.
    void setClearOnly(bool on);
    // Waits until the GL has finished drawing (benchmarks time whole frames with it).
    void finish() const;
    // The framebuffer as drawn: RGBA rows, top row first.
    void readPixels(int width, int height, std::vector<unsigned char>& rgba) const;

    struct Impl;

private:
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine::gl
