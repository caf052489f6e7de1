#include "engine/gl/GlRendererImpl.h"

namespace engine::gl {
namespace {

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

} // namespace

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

void GlRenderer::Impl::clearView(const Camera& cam, Vec2 screen) {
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
}

// The mesh program with the camera's and the light's values.
void GlRenderer::Impl::setMeshUniforms(const Camera& cam, const Mat4& viewProj) {
    meshShader.use();
    const Vec3 cp = cam.transform().position();
    glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, viewProj.m);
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
}

GlRenderer::Impl::ViewRect GlRenderer::Impl::viewRect(const Camera& cam, Vec2 screen, int width, int height,
                                                      float k) {
    const Rect pr = cam.pixelRect(screen);
    ViewRect v;
    v.x = int(std::lround(pr.x * k));
    v.y = int(std::lround(pr.y * k));
    v.w = std::min(int(std::lround(pr.width * k)), width - v.x);
    v.h = std::min(int(std::lround(pr.height * k)), height - v.y);
    return v;
}

void GlRenderer::Impl::drawSmallView(const Camera& cam, Vec2 screen, ViewRect at, GLuint target, int turn) {
    const ObjectId id = cam.object().id();
    auto it = std::find_if(viewImages.begin(), viewImages.end(),
                           [&](const ViewImage& v) { return v.camera == id; });
    if (it == viewImages.end()) {
        viewImages.push_back({.camera = id});
        it = viewImages.end() - 1;
    }
    ViewImage& im = *it;
    // A view that was not shown in the last frame (switched on, a new scene) draws afresh.
    bool redraw = im.used != frameNumber - 1 || (frameNumber + turn) % kSmallViewEvery == 0;
    if (im.w != at.w || im.h != at.h || !im.fbo) {
        if (!im.fbo) {
            glGenFramebuffers(1, &im.fbo);
            glGenTextures(1, &im.color);
            glGenRenderbuffers(1, &im.depth);
        }
        glBindTexture(GL_TEXTURE_2D, im.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, at.w, at.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindRenderbuffer(GL_RENDERBUFFER, im.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, at.w, at.h);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, im.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, im.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, im.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // This GL keeps no image: the view is drawn straight, every frame.
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            viewImages.erase(it);
            drawCamera(cam, screen, at, true);
            return;
        }
        im.w = at.w;
        im.h = at.h;
        redraw = true;
    }
    im.used = frameNumber;
    if (redraw) {
        glBindFramebuffer(GL_FRAMEBUFFER, im.fbo);
        drawCamera(cam, screen, {0, 0, at.w, at.h}, true);
        im.drawn = frameNumber;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, im.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, at.w, at.h, at.x, at.y, at.x + at.w, at.y + at.h, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    ++drawCalls;
}

void GlRenderer::Impl::releaseViewImages(bool all) {
    std::erase_if(viewImages, [&](ViewImage& v) {
        if (!all && v.used == frameNumber) return false;
        if (v.fbo) glDeleteFramebuffers(1, &v.fbo);
        if (v.color) glDeleteTextures(1, &v.color);
        if (v.depth) glDeleteRenderbuffers(1, &v.depth);
        return true;
    });
}

void GlRenderer::Impl::drawCamera(const Camera& cam, Vec2 screen, ViewRect at, bool smallView) {
    const int x = at.x, y = at.y, w = at.w, h = at.h;
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const Mat4 vp = cam.viewProjection(screen);
    clearView(cam, screen);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // World space is left-handed (+z forward) and the view flips z, so outward faces wind clockwise.
    glFrontFace(GL_CW);
    setMeshUniforms(cam, vp);
    const bool shadowsOn = shadowReady && light.shadows;
    const Camera::Frustum fr = cam.frustum(screen);
    GLuint boundTex = 0;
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

} // namespace engine::gl
