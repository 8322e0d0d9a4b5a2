/*
 * Turns a RenderFrame into OpenGL calls, pass by pass, and keeps the GPU copies of the meshes and
 * images those passes draw. Draw runs the passes in a fixed order, and later ones rely on GL state
 * that earlier ones set, such as blending and depth writes. Meshes and textures are looked up by
 * id in Impl's maps and uploaded on first use or when their version changes, while particle and
 * interface quads are streamed anew. The target is the window, a multisampled buffer resolved into
 * it, or an off-screen framebuffer, chosen by fbo_ and samples_.
 */
#include "engine/render/gl_renderer.h"

// Sections: programs - GPU caches (meshes, textures, streams) - targets - frame passes (begin, opaque,
// transparent, particles, interface, end).

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <unordered_map>

#include "engine/render/gl_api.h"

#include "engine/core/log.h"
#include "engine/render/gl_shaders.h"

namespace kv {

namespace {

using namespace gl_shaders;

// --- programs --------------------------------------------------------------------------------------

GLuint Compile(GLenum kind, const std::string& source, const char* name) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    // The log buffer holds 4096 bytes with its terminator, so a longer log is cut short. The
    // shader is deleted before the throw because the caller never receives its id.
    if (!ok) {
        char log[4096];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("renderer: the ") + name + " shader does not compile: " + log);
    }
    return s;
}

// A linked program with its uniform locations cached by name. The setters go through glUniform
// calls, which act on the program in use, so glUseProgram must have been called with this id
// first; nothing here checks that.
struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> uniforms;

    void Build(const std::string& vertex, const std::string& fragment, const char* name) {
        // GLSL wants the #version line ahead of any other code, so kVersion is put in front here
        // and callers may start their source with a #define.
        GLuint vs = Compile(GL_VERTEX_SHADER, kVersion + vertex, name);
        GLuint fs = Compile(GL_FRAGMENT_SHADER, kVersion + fragment, name);
        id = glCreateProgram();
        glAttachShader(id, vs);
        glAttachShader(id, fs);
        glLinkProgram(id);
        // A shader deleted while attached is only marked; GL frees it when the program itself is
        // deleted, so the ids need not be kept.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[4096];
            glGetProgramInfoLog(id, sizeof log, nullptr, log);
            throw std::runtime_error(std::string("renderer: the ") + name + " shader does not link: " + log);
        }
    }
    // Looks a name up once and remembers the answer, including -1 for a uniform the program lacks
    // or the linker dropped. GL ignores writes to location -1, which lets FrameUniforms and
    // DrawMesh set the same list on programs that use just part of it: the water shader has no
    // uSecond, for instance.
    GLint U(const char* name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) return it->second;
        GLint loc = glGetUniformLocation(id, name);
        uniforms.emplace(name, loc);
        return loc;
    }
    void Mat(const char* name, const Mat4& m) { glUniformMatrix4fv(U(name), 1, GL_FALSE, m.m); }
    void V4(const char* name, Rgba c) { glUniform4f(U(name), c.r, c.g, c.b, c.a); }
    void V3(const char* name, Vec3 v) { glUniform3f(U(name), v.x, v.y, v.z); }
    void V3(const char* name, Rgba c) { glUniform3f(U(name), c.r, c.g, c.b); }
    void F(const char* name, float f) { glUniform1f(U(name), f); }
    void I(const char* name, int i) { glUniform1i(U(name), i); }
};

// --- GPU caches ------------------------------------------------------------------------------------

struct MeshVertex {
    // One interleaved vertex of 20 bytes: 12 of position, 4 of colour, 4 of accent. Upload takes
    // its offsets from offsetof, but the component counts and types it passes must be changed
    // along with these fields.
    float x, y, z;
    uint8_t r, g, b, a;
    float accent;
};

// The GPU copy of one mesh. A vao of 0 means the buffers have not been made yet, and version is
// that of the data last uploaded.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    uint64_t version = 0;
    // Weak, so the cache does not keep a mesh alive; Sweep frees the entry once this has expired.
    std::weak_ptr<const Mesh> source;
    uint64_t lastFrame = 0;
};

struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
};

// Clamps, then rounds to nearest by adding a half before the cast cuts off the fraction: 0.5 gives
// 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

struct ParticleVertex {
    // DrawParticles fills this by position in a braced list, so the order of the fields matters.
    float x, y, z, u, v, r, g, b, a;
};

/// A vertex stream of quads rewritten every frame, with indices for as many quads as it has held.
struct QuadStream {
    GLuint vao = 0, vbo = 0, ebo = 0;
    // Counts the quads the index buffer covers, not the size of the vertex buffer, which is set
    // afresh by each Upload.
    size_t quadCapacity = 0;
    size_t vertexBytes = 0;

    // Makes the GL names and no more. The attribute layout differs between streams, so the
    // GlRenderer constructor records it in the VAO afterwards.
    void Create(size_t bytesPerVertex) {
        vertexBytes = bytesPerVertex;
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ebo);
    }
    /// Uploads `quads` quads of four vertices each; leaves the VAO bound.
    void Upload(const void* vertices, size_t quads) {
        // The VAO has to be bound before the index buffer is, because the GL_ELEMENT_ARRAY_BUFFER
        // binding is stored in the VAO. That is also why later uploads that need no growth can
        // leave ebo alone.
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Asking for new storage with a null pointer lets the driver set the old block aside while
        // earlier draws still read it, rather than wait for them before the copy.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * 4 * vertexBytes), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(quads * 4 * vertexBytes), vertices);
        if (quads > quadCapacity) {
            // At least doubles, so a slowly rising count does not rebuild the indices each frame:
            // with room for 100 quads, a request for 130 makes room for 200, which is 1200
            // indices.
            quadCapacity = std::max(quads, quadCapacity * 2);
            std::vector<uint32_t> idx(quadCapacity * 6);
            for (size_t q = 0; q < quadCapacity; ++q) {
                const auto b = static_cast<uint32_t>(q * 4);
                // Two triangles sharing the diagonal from the first corner to the third. Quad 1
                // has b = 4 and gets 4, 5, 6 and 4, 6, 7, so vertices must come in order around
                // the quad.
                const uint32_t pattern[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
                std::copy(pattern, pattern + 6, idx.begin() + static_cast<std::ptrdiff_t>(q * 6));
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        }
    }
    void Destroy() {
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
        glDeleteVertexArrays(1, &vao);
    }
};

// Records the attribute in the bound VAO, reading from the buffer bound to GL_ARRAY_BUFFER at this
// moment; both must be bound before the call.
void FloatAttrib(GLuint index, int count, size_t stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), reinterpret_cast<void*>(offset));
}

}  // namespace

struct GlRenderer::Impl {
    // Lit and unlit meshes have programs of their own: a software renderer runs both sides of a branch
    // on a uniform, so the view cones' many blended pixels paid for the light they never use.
    Program mesh, unlitMesh, water, particles, ui;
    // The mesh or water program last put in use, which lets MeshProgram skip needless switches.
    // The particle and interface passes do not update it, so BeginFrame clears it.
    Program* current = nullptr;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    QuadStream particleStream, uiStream;
    // Kept between calls so that its memory is reused; DrawParticles clears it before filling.
    std::vector<ParticleVertex> particleScratch;
    GLuint whiteTexture = 0;
    uint64_t frameNumber = 0;
    bool reportedError = false;

    // The frame's camera, sun and fog, on a program about to draw meshes.
    void FrameUniforms(Program& p, const RenderFrame& f, const Mat4& viewProj) {
        // The program must be in use before its uniforms are written. The values stay with the
        // program object, so switching away and back later does not lose them.
        glUseProgram(p.id);
        current = &p;
        p.Mat("uViewProj", viewProj);
        p.V3("uCameraPos", f.cameraPosition);
        // The shaders take dot products with this vector as if it had length 1, so it is
        // normalized here.
        p.V3("uSunDir", f.sunDirection.Normalized());
        p.V3("uSunColor", f.sunColor);
        p.V3("uAmbient", f.ambient);
        p.V3("uSky", f.sky);
        glUniform2f(p.U("uFog"), f.fogStart, f.fogEnd);
    }

    /// The program for a mesh that is not water, in use (the frame's uniforms already set on both).
    Program& MeshProgram(const MeshDraw& d) {
        Program& p = d.unlit ? unlitMesh : mesh;
        if (current != &p) {
            glUseProgram(p.id);
            current = &p;
        }
        return p;
    }

    // Expects p to be in use with its frame uniforms set, and adds just what differs from mesh to
    // mesh. Culling is set both ways because the state outlives the draw: a double-sided mesh
    // would otherwise leave it off for the next one.
    void DrawMesh(Program& p, const MeshDraw& d, RenderStats& stats) {
        GpuMesh& g = Upload(d.mesh);
        g.lastFrame = frameNumber;
        if (d.doubleSided) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        p.Mat("uModel", d.model);
        p.V4("uColor", d.color);
        p.V4("uSecond", d.secondColor);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        ++stats.meshes;
        stats.triangles += g.indexCount / 3;
    }

    GpuMesh& Upload(const std::shared_ptr<const Mesh>& m) {
        // Creates an empty entry for an id not seen before. The reference stays valid when other
        // meshes are added, as unordered_map does not move its elements.
        GpuMesh& g = meshes[m->Id()];
        if (g.vao != 0 && g.version == m->Version()) return g;
        if (g.vao == 0) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
        }
        const auto& v = m->Vertices();
        const auto& c = m->Colors();
        const auto& a = m->Accents();
        std::vector<MeshVertex> data(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            // Colours and accents may be shorter than the vertices. Missing colours become white
            // and missing accents 0, which leaves the vertex with the draw's uColor unchanged.
            const Rgba col = i < c.size() ? c[i] : Rgba::White();
            data[i] = {v[i].x, v[i].y, v[i].z, ToByte(col.r), ToByte(col.g), ToByte(col.b), ToByte(col.a),
                       i < a.size() ? a[i] : 0.0f};
        }
        std::vector<uint32_t> idx(m->Triangles().begin(), m->Triangles().end());
        // A mesh that is rewritten (a dynamic mesh) gets a buffer meant for that.
        const GLenum usage = g.version == 0 ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(MeshVertex)), data.data(), usage);
        // Goes into the VAO bound above, so DrawMesh needs to bind the VAO alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), usage);
        FloatAttrib(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, x));
        glEnableVertexAttribArray(1);
        // GL_TRUE maps the bytes 0 to 255 onto 0 to 1 for the shader. FloatAttrib cannot serve
        // here, as it declares floats.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, r)));
        FloatAttrib(2, 1, sizeof(MeshVertex), offsetof(MeshVertex, accent));
        g.indexCount = static_cast<GLsizei>(idx.size());
        // Written after the upload, since the choice of usage above still needs the previous
        // version to tell a first upload from a later one.
        g.version = m->Version();
        g.source = m;
        return g;
    }

    GLuint Texture(const Image* image) {
        // Batches without an image get the white pixel, so the interface shader can sample a
        // texture in either case.
        if (!image) return whiteTexture;
        GpuTexture& t = textures[image->Id()];
        if (t.id != 0 && t.version == image->Version()) return t.id;
        if (t.id == 0) glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        // Rows are packed tightly. With GL's default alignment of 4, a one-channel image 5 pixels
        // wide would be read as if each row took 8 bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // One-channel images are stored in red alone, and the interface shader multiplies alpha by
        // that channel. Any other channel count is uploaded as four bytes a pixel.
        const bool coverage = image->Channels() == 1;
        glTexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_R8 : GL_RGBA8, image->Width(), image->Height(), 0,
                     coverage ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, image->Pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamping keeps linear filtering at one edge from mixing in pixels of the opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.version = image->Version();
        return t.id;
    }

    /// Frees the buffers of meshes that no longer exist anywhere.
    void Sweep() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired()) {
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ebo);
                glDeleteVertexArrays(1, &it->second.vao);
                // Erasing invalidates the iterator, so the loop goes on from the one erase
                // returns.
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {
    // The helper chunks come before the main that calls them: kFogVertex supplies FogAmount,
    // kLighting supplies FlatNormal and Fog.
    impl_->mesh.Build(std::string(kFogVertex) + kMeshVertex, std::string(kLighting) + kMeshFragment, "mesh");
    impl_->unlitMesh.Build(std::string(kFogVertex) + kMeshVertex,
                           std::string("#define KV_UNLIT 1\n") + kLighting + kMeshFragment, "unlit mesh");
    impl_->water.Build(std::string(kFogVertex) + kWaterVertex, std::string(kLighting) + kWaterFragment, "water");
    impl_->particles.Build(kParticleVertex, kParticleFragment, "particle");
    impl_->ui.Build(kUiVertex, kUiFragment, "interface");

    impl_->particleStream.Create(sizeof(ParticleVertex));
    // The VAO and then its vertex buffer are bound before the attributes are described, as
    // FloatAttrib works on whatever is bound. The buffer may still be empty; its name is what gets
    // recorded.
    glBindVertexArray(impl_->particleStream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, impl_->particleStream.vbo);
    FloatAttrib(0, 3, sizeof(ParticleVertex), offsetof(ParticleVertex, x));
    FloatAttrib(1, 2, sizeof(ParticleVertex), offsetof(ParticleVertex, u));
    FloatAttrib(2, 4, sizeof(ParticleVertex), offsetof(ParticleVertex, r));

    impl_->uiStream.Create(sizeof(UiVertex));
    glBindVertexArray(impl_->uiStream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, impl_->uiStream.vbo);
    // The indices here are the layout locations in kUiVertex, where shape arrives as aParams and
    // texture as aExtra. A change on either side has to be made on both.
    FloatAttrib(0, 3, sizeof(UiVertex), offsetof(UiVertex, position));
    FloatAttrib(1, 2, sizeof(UiVertex), offsetof(UiVertex, local));
    FloatAttrib(2, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
    FloatAttrib(3, 4, sizeof(UiVertex), offsetof(UiVertex, color));
    FloatAttrib(4, 4, sizeof(UiVertex), offsetof(UiVertex, shape));
    FloatAttrib(5, 2, sizeof(UiVertex), offsetof(UiVertex, size));
    FloatAttrib(6, 2, sizeof(UiVertex), offsetof(UiVertex, texture));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &impl_->whiteTexture);
    glBindTexture(GL_TEXTURE_2D, impl_->whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter reads mipmaps, which this texture does not have, and GL would
    // treat it as incomplete; a filter without mipmaps makes the single level enough.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlRenderer::~GlRenderer() {
    for (auto& [id, g] : impl_->meshes) {
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
        glDeleteVertexArrays(1, &g.vao);
    }
    for (auto& [id, t] : impl_->textures) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &impl_->whiteTexture);
    impl_->particleStream.Destroy();
    impl_->uiStream.Destroy();
    for (Program* p : {&impl_->mesh, &impl_->unlitMesh, &impl_->water, &impl_->particles, &impl_->ui}) glDeleteProgram(p->id);
    ReleaseSamples();
    if (fbo_) {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &colorRb_);
        glDeleteRenderbuffers(1, &depthRb_);
    }
}

// --- targets ---------------------------------------------------------------------------------------

void GlRenderer::SetTargetWindow(int width, int height) {
    // An fbo_ of 0 is what marks the window as the target, so leaving off-screen drawing means
    // freeing the framebuffer and zeroing the ids.
    if (fbo_) {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &colorRb_);
        glDeleteRenderbuffers(1, &depthRb_);
        fbo_ = colorRb_ = depthRb_ = 0;
    }
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void GlRenderer::SetTargetOffscreen(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // Compared after clamping, so repeated calls with the same size cost nothing, even when that
    // size is 0 or negative.
    if (fbo_ && width == width_ && height == height_) return;
    // Frees the previous framebuffer, if there is one, and stores the new size.
    SetTargetWindow(width, height);
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colorRb_);
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    // The check applies to the framebuffer bound now, so its result is taken before the binding
    // goes back to 0.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        throw std::runtime_error("renderer: the off-screen framebuffer is incomplete (status " + std::to_string(status) + ")");
    }
}

void GlRenderer::FinishFrames() { glFinish(); }

void GlRenderer::SetWindowSamples(int samples) {
    samples = std::max(0, samples);
    if (samples > 0) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        // Lowered before the comparison below, so asking for 16 samples where the driver gives at
        // most 8 keeps an existing buffer of 8.
        samples = std::min(samples, static_cast<int>(most));
    }
    if (samples == samples_) return;
    // BeginFrame makes the new buffer when it next draws to the window; here the old one is just
    // dropped.
    ReleaseSamples();
    samples_ = samples;
}

void GlRenderer::ReleaseSamples() {
    if (!samplesFbo_) return;
    glDeleteFramebuffers(1, &samplesFbo_);
    glDeleteRenderbuffers(1, &samplesColor_);
    glDeleteRenderbuffers(1, &samplesDepth_);
    samplesFbo_ = samplesColor_ = samplesDepth_ = 0;
    // A size of 0 never equals the target's, which is at least 1 each way, so BeginFrame rebuilds
    // the buffer.
    samplesWidth_ = samplesHeight_ = 0;
}

std::vector<uint8_t> GlRenderer::ReadPixels() const {
    std::vector<uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // With fbo_ at 0 the window is read, and its finished frame is in the back buffer until the
    // swap.
    if (!fbo_) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL rows come bottom-up; images are stored top-down.
    const size_t stride = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> flipped(rows.size());
    for (int y = 0; y < height_; ++y) {
        // Row 0 from GL is the bottom one and lands last: with a height of 3, row 0 goes to 2, 1
        // stays and 2 goes to 0.
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(y * stride), stride,
                    flipped.begin() + static_cast<std::ptrdiff_t>((height_ - 1 - y) * stride));
    }
    return flipped;
}

std::string GlRenderer::Description() const {
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_RENDERER) + ", OpenGL " + str(GL_VERSION);
}

// --- frame passes ----------------------------------------------------------------------------------

// One frame, pass by pass: each pass sets the state it needs, as the one before left it.
void GlRenderer::Draw(const RenderFrame& f) {
    BeginFrame(f);
    if (f.hasCamera) {
        // The view applies first, then the projection. A frame without a camera skips the three
        // scene passes but still clears and draws its screen interface.
        const Mat4 viewProj = f.projection * f.view;
        DrawOpaque(f, viewProj);
        DrawTransparent(f, viewProj);
        DrawParticles(f, viewProj);
    }
    DrawInterface(f);
    EndFrame();
}

void GlRenderer::BeginFrame(const RenderFrame& f) {
    stats_ = {};
    ++impl_->frameNumber;
    // The last frame ended in the particle or interface program, so what was remembered may no
    // longer be in use.
    impl_->current = nullptr;
    unsigned target = fbo_;
    if (!fbo_ && samples_ > 0) {
        if (samplesWidth_ != width_ || samplesHeight_ != height_) {
            ReleaseSamples();
            glGenFramebuffers(1, &samplesFbo_);
            glGenRenderbuffers(1, &samplesColor_);
            glGenRenderbuffers(1, &samplesDepth_);
            // RGB8: a blit that resolves samples needs the window's own format, which has no alpha.
            glBindRenderbuffer(GL_RENDERBUFFER, samplesColor_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGB8, width_, height_);
            glBindRenderbuffer(GL_RENDERBUFFER, samplesDepth_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width_, height_);
            glBindFramebuffer(GL_FRAMEBUFFER, samplesFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, samplesColor_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, samplesDepth_);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                Log::Warning("renderer: no multisampled buffer of " + std::to_string(samples_) +
                             " samples; drawing without anti-aliasing");
                ReleaseSamples();
                // Stops later frames from trying again. ReleaseSamples has zeroed samplesFbo_, so
                // the target below becomes the window itself.
                samples_ = 0;
            } else {
                samplesWidth_ = width_;
                samplesHeight_ = height_;
            }
        }
        target = samplesFbo_;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width_, height_);
    glClearColor(f.sky.r, f.sky.g, f.sky.b, 1);
    // glClear obeys the depth mask; with writes off, the old depth values would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Solid meshes first, the water after them, so the sea's many pixels behind hulls fail the depth test
// instead of being shaded.
void GlRenderer::DrawOpaque(const RenderFrame& f, const Mat4& viewProj) {
    Impl& im = *impl_;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // the engine's meshes wind clockwise seen from the front
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    // Both mesh programs get the frame's values up front, so MeshProgram can switch between them
    // in the loop without setting them again.
    im.FrameUniforms(im.unlitMesh, f, viewProj);
    im.FrameUniforms(im.mesh, f, viewProj);
    for (const MeshDraw& d : f.opaque) {
        if (d.mesh->Surface() == MeshSurface::Water) continue;
        im.DrawMesh(im.MeshProgram(d), d, stats_);
    }
    // The water program is set up at the first water mesh, so a frame without water pays nothing
    // for it.
    bool waterReady = false;
    for (const MeshDraw& d : f.opaque) {
        if (d.mesh->Surface() != MeshSurface::Water) continue;
        if (!waterReady) {
            im.FrameUniforms(im.water, f, viewProj);
            im.water.F("uTime", f.time);
            waterReady = true;
        }
        im.DrawMesh(im.water, d, stats_);
    }
}

// See-through meshes, already sorted back to front; they test depth but do not write it.
void GlRenderer::DrawTransparent(const RenderFrame& f, const Mat4& viewProj) {
    Impl& im = *impl_;
    // This state is set before the early return because DrawParticles depends on it, even when no
    // mesh is see-through.
    glEnable(GL_BLEND);
    // Alpha has factors of its own so the target's coverage holds: alpha 0.5 over 1 gives 0.5 + 1
    // * 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (f.transparent.empty()) return;
    im.FrameUniforms(im.unlitMesh, f, viewProj);
    im.FrameUniforms(im.mesh, f, viewProj);
    for (const MeshDraw& d : f.transparent) {
        if (d.mesh->Surface() == MeshSurface::Water) {
            // The sorted order can mix water with other meshes, so the water program is put back
            // in use for each water mesh; MeshProgram switches away again through current.
            im.FrameUniforms(im.water, f, viewProj);
            im.water.F("uTime", f.time);
            im.current = &im.water;
            im.DrawMesh(im.water, d, stats_);
            continue;
        }
        im.DrawMesh(im.MeshProgram(d), d, stats_);
    }
}

// Camera-facing quads, the soft edge drawn in the shader; blended particles, then additive ones.
void GlRenderer::DrawParticles(const RenderFrame& f, const Mat4& viewProj) {
    Impl& im = *impl_;
    glDisable(GL_CULL_FACE);
    auto draw = [&](const std::vector<ParticleDraw>& list, bool additive) {
        if (list.empty()) return;
        auto& verts = im.particleScratch;
        verts.clear();
        verts.reserve(list.size() * 4);
        for (const ParticleDraw& p : list) {
            // Half the size along each camera axis, so the corners lie p.size apart, centred on
            // the position.
            const Vec3 r = f.cameraRight * (p.size * 0.5f), u = f.cameraUp * (p.size * 0.5f);
            const Vec3 c[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int i = 0; i < 4; ++i) {
                verts.push_back({c[i].x, c[i].y, c[i].z, uv[i][0], uv[i][1], p.color.r, p.color.g, p.color.b, p.color.a});
            }
        }
        glUseProgram(im.particles.id);
        im.particles.Mat("uViewProj", viewProj);
        // Leaves the stream's VAO bound, which the draw call below reads from.
        im.particleStream.Upload(verts.data(), list.size());
        // Additive particles keep the full colour behind them and add their own scaled by alpha,
        // so they brighten and their order does not matter. The usual blending is restored after
        // the draw.
        if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(list.size() * 6), GL_UNSIGNED_INT, nullptr);
        if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        ++stats_.drawCalls;
        stats_.particles += static_cast<int>(list.size());
    };
    draw(f.particles, false);
    draw(f.additiveParticles, true);
}

// World-space batches in the scene (depth-tested, not depth-writing), then the screen's on top.
void GlRenderer::DrawInterface(const RenderFrame& f) {
    Impl& im = *impl_;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    const UiDrawList& ui = f.ui;
    if (ui.QuadCount() == 0) return;
    glUseProgram(im.ui.id);
    im.ui.I("uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    // The whole list goes up once; each batch then draws its own range of the shared indices.
    im.uiStream.Upload(ui.Vertices().data(), ui.QuadCount());
    const Mat4 screen = Mat4::Orthographic(0, f.screenSize.x, 0, f.screenSize.y);
    const Mat4 world = f.projection * f.view;
    // No batch has set the matrix and depth test yet, so the first one drawn does. After that they
    // change only when the space does.
    int space = -1;
    for (const UiBatch& b : ui.Batches()) {
        if (b.space == UiSpace::World && !f.hasCamera) continue;
        if (static_cast<int>(b.space) != space) {
            space = static_cast<int>(b.space);
            if (b.space == UiSpace::World) {
                glEnable(GL_DEPTH_TEST);
                im.ui.Mat("uViewProj", world);
            } else {
                glDisable(GL_DEPTH_TEST);
                im.ui.Mat("uViewProj", screen);
            }
        }
        glBindTexture(GL_TEXTURE_2D, im.Texture(b.image));
        // The last argument is a byte offset into the index buffer: a batch starting at quad 3
        // begins at 3 * 6 * 4 = 72.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
    stats_.uiQuads = static_cast<int>(ui.QuadCount());
}

void GlRenderer::EndFrame() {
    Impl& im = *impl_;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    // The multisampled buffer can outlive a switch to an off-screen target, so fbo_ is checked
    // too; such a frame was not drawn into the samples.
    if (samplesFbo_ && !fbo_) {
        // The samples resolve into the window.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, samplesFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Resolving samples needs source and destination rectangles of the same size, which both
        // have here.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Walking the whole mesh map is spread out: at 60 frames a second it happens about every two
    // seconds, and dead meshes keep their buffers until then.
    if (im.frameNumber % 120 == 0) im.Sweep();
#ifndef __EMSCRIPTEN__
    // In a browser glGetError waits for the GPU process to finish the frame, which stalls the page for
    // all of its drawing; the browser reports WebGL errors in its console by itself.
    const GLenum err = glGetError();
    // One message per renderer, as an error that returns each frame would flood the log.
    if (err != GL_NO_ERROR && !im.reportedError) {
        im.reportedError = true;
        Log::Error("renderer: OpenGL error " + std::to_string(err) + " while drawing a frame");
    }
#endif
}

}  // namespace kv
