#pragma once
// GlRenderer: the OpenGL 3.3 core backend (through libepoxy). Needs a current context on the calling
// thread for its whole life. Draws the solid meshes, the water, see-through meshes back to front,
// particles, world-space and then screen-space interface, into the window's framebuffer or an off-screen
// one, and reads frames back for screenshots.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace kv {

class GlRenderer : public Renderer {
public:
    /// Throws std::runtime_error when the shaders cannot be built (no usable GL 3.3 context).
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void Draw(const RenderFrame& frame) override;
    RenderStats Stats() const override { return stats_; }

    /// Frames go to the default framebuffer (the window) of this size in pixels.
    void SetTargetWindow(int width, int height);
    /// Frames go to an off-screen framebuffer of this size (made, or remade when the size changes).
    void SetTargetOffscreen(int width, int height);
    /// A window target is drawn into a buffer of this many samples a pixel, resolved into the window at
    /// the end of each frame; 0 draws straight into the window. For a window made without samples of its
    /// own whose anti-aliasing must change while it runs (a browser page's context keeps its own for good).
    /// A count the driver cannot give is lowered to what it can.
    void SetWindowSamples(int samples);
    int WindowSamples() const { return samples_; }
    int TargetWidth() const { return width_; }
    int TargetHeight() const { return height_; }
    bool Offscreen() const { return fbo_ != 0; }

    /// The last drawn frame: RGBA bytes, rows from the top. Call before the window's buffers are swapped.
    std::vector<uint8_t> ReadPixels() const;
    /// Waits until the frames given so far are drawn. An off-screen target has no swap to do that: without
    /// it a software renderer queues frame after frame (and the buffers they use) and its memory grows.
    void FinishFrames();
    /// The GL_RENDERER and GL_VERSION strings.
    std::string Description() const;

private:
    // The frame's passes, in the order Draw runs them.
    void BeginFrame(const RenderFrame& frame);
    void DrawOpaque(const RenderFrame& frame, const Mat4& viewProj);
    void DrawTransparent(const RenderFrame& frame, const Mat4& viewProj);
    void DrawParticles(const RenderFrame& frame, const Mat4& viewProj);
    void DrawInterface(const RenderFrame& frame);
    void EndFrame();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
    int width_ = 1, height_ = 1;
    unsigned fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    // SetWindowSamples: the multisampled buffer, made at the first frame of each size.
    void ReleaseSamples();
    int samples_ = 0, samplesWidth_ = 0, samplesHeight_ = 0;
    unsigned samplesFbo_ = 0, samplesColor_ = 0, samplesDepth_ = 0;
};

}  // namespace kv
