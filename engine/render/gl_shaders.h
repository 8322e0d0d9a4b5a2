/*
 * Holds the GLSL text for meshes, water, particles and the interface, which the renderer joins
 * with shared chunks and compiles. Vertex shaders move points to clip space and, for meshes and
 * water, work out fog; fragment shaders light, fade or cut out the pixels. Uniform names and
 * attribute locations are matched by hand with the C++ side, so a rename or renumbering must be
 * made in both.
 */
#pragma once
// The OpenGL renderer's shader sources, in the common subset of GLSL 3.30 core and GLSL ES 3.00 (WebGL2).
// Each is compiled after kVersion; the mesh and water vertex shaders are kFogVertex, then their own main,
// and their fragment shaders kLighting, then their own main (the mesh's once more with KV_UNLIT defined).

namespace kv::gl_shaders {

// The two languages differ only in the first line, and ES wants a default float precision.
#ifdef __EMSCRIPTEN__
constexpr const char* kVersion = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
constexpr const char* kVersion = "#version 330 core\n";
#endif

// Faces are shaded flat from the screen-space derivatives of the world position: every triangle gets
// its own normal with no per-face vertices needed, and the water's moving facets come for free.
constexpr const char* kLighting = R"(
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uSky;
vec3 FlatNormal(vec3 world) {
    vec3 n = normalize(cross(dFdx(world), dFdy(world)));
    return dot(n, uCameraPos - world) < 0.0 ? -n : n;
}
// vFog is the fog's linear amount from the vertices (FogAmount): across a face it is all but linear,
// and a distance a pixel is a square root every software-rendered pixel pays for.
vec3 Fog(vec3 c, float fog) {
    return mix(c, uSky, fog * fog);
}
)";

// The vertex side of the fog: how far into it a vertex is, 0 to 1, squared per pixel by Fog.
constexpr const char* kFogVertex = R"(
uniform vec3 uCameraPos;
uniform vec2 uFog;
float FogAmount(vec3 world) {
    if (uFog.y <= uFog.x) return 0.0;
    return clamp((distance(world, uCameraPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
}
)";

// The accent blends the two draw colours, and the vertex colour multiplies the result: accent 0
// gives uColor, 1 gives uSecond, 0.5 the average.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aAccent;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec4 uColor;
uniform vec4 uSecond;
out vec3 vWorld;
out vec4 vColor;
out float vFog;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vFog = FogAmount(w.xyz);
    vColor = aColor * mix(uColor, uSecond, aAccent);
    gl_Position = uViewProj * w;
}
)";

// uSunDir points the way the light travels, hence the minus. The ambient factor runs from 0.6 for
// a face looking straight down to 1.0 for one looking up. With KV_UNLIT the colour goes straight
// to the fog.
constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec4 vColor;
in float vFog;
out vec4 fragColor;
void main() {
    vec3 c = vColor.rgb;
#ifndef KV_UNLIT
    vec3 n = FlatNormal(vWorld);
    float diffuse = max(dot(n, -uSunDir), 0.0);
    // Light from the sky above is a little stronger than light bounced off the sea.
    vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
    c = c * (ambient + uSunColor * diffuse);
#endif
    fragColor = vec4(Fog(c, vFog), vColor.a);
}
)";

// Three sine waves add up to at most 0.12 + 0.07 + 0.04 = 0.23 either way. They are sampled at
// world x and z, so water meshes that meet at an edge move together there.
constexpr const char* kWaterVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform float uTime;
out vec3 vWorld;
out float vHeight;
out float vFog;
float Wave(vec2 p, vec2 dir, float freq, float speed, float amp) {
    return amp * sin(dot(p, normalize(dir)) * freq + uTime * speed);
}
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    float h = Wave(w.xz, vec2(1.0, 0.6), 0.34, 1.2, 0.12)
            + Wave(w.xz, vec2(-0.7, 1.0), 0.57, 1.7, 0.07)
            + Wave(w.xz, vec2(0.2, -1.0), 0.93, 2.3, 0.04);
    w.y += h;
    vWorld = w.xyz;
    vHeight = h;
    vFog = FogAmount(w.xyz);
    gl_Position = uViewProj * w;
}
)";

// Height picks the colour between deep and crest: a height of 0 gives t = 0.16 / 0.4 = 0.4,
// squared to 0.16, so light tones stay near the tops. Alpha is written as 1, so water covers what
// is behind it even in the blended pass.
constexpr const char* kWaterFragment = R"(
in vec3 vWorld;
in float vHeight;
in float vFog;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    vec3 n = FlatNormal(vWorld);
    if (n.y < 0.0) n = -n;
    vec3 deep = vec3(0.05, 0.33, 0.47);
    vec3 crest = vec3(0.29, 0.65, 0.73);
    float t = clamp((vHeight + 0.16) / 0.4, 0.0, 1.0);
    vec3 base = mix(deep, crest, t * t) * uColor.rgb;
    float diffuse = max(dot(n, -uSunDir), 0.0);
    vec3 c = base * (0.62 + 0.5 * diffuse);
    vec3 view = normalize(uCameraPos - vWorld);
    // The glint's power of 48 by squarings (s^32 s^16): a pow is an exp and a log on a software renderer.
    float s = max(dot(reflect(uSunDir, n), view), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    c += uSunColor * (s16 * s16 * s16 * 0.35);
    fragColor = vec4(Fog(c, vFog), 1.0);
}
)";

// DrawParticles has already placed the corners in the world, so there is no model matrix.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// r is 0 at the quad's centre, 1 at the middle of an edge and about 1.41 at a corner, which makes
// the particle round. Pixels of almost no alpha are dropped before blending.
constexpr const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    float a = vColor.a * smoothstep(1.0, 0.6, r);
    if (a <= 0.004) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// The flat outputs are not interpolated: each triangle takes them from one of its vertices, so a
// quad's four vertices need equal values for its two triangles to agree.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aParams;
layout(location = 5) in vec2 aSize;
layout(location = 6) in vec2 aExtra;
uniform mat4 uViewProj;
out vec2 vLocal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vParams;
flat out vec2 vSize;
flat out vec2 vExtra;
void main() {
    vLocal = aLocal;
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    vSize = aSize;
    vExtra = aExtra;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Shape 0 fills the quad; 1 is a rounded box, 2 a disc, others a ring. d is the distance to the
// outline, negative inside, and alpha falls from 1 to 0 across about a pixel, with 0.5 at d = 0.
// For a ring of outer radius 20 and thickness 4, d is 0 at 16 and 20. Radial fill measures the
// turn from the local +y axis: +x is 0.25 and -x is -0.25 + 1 = 0.75, so a fill of 0.5 keeps the
// first and drops the second.
constexpr const char* kUiFragment = R"(
in vec2 vLocal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vParams;  // shape, corner radius, mask, fill
flat in vec2 vSize;
flat in vec2 vExtra;   // texture kind, ring thickness
uniform sampler2D uTex;
out vec4 fragColor;
float RoundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    vec4 c = vColor;
    // One fetch for both kinds: a software renderer would sample the texture once for each branch.
    int tex = int(vExtra.x + 0.5);
    vec4 texel = texture(uTex, vUv);
    if (tex == 1) c *= texel;
    else if (tex == 2) c.a *= texel.r;
    int shape = int(vParams.x + 0.5);
    if (shape != 0) {
        vec2 p = (vLocal - 0.5) * vSize;
        vec2 hs = vSize * 0.5;
        float rad = min(hs.x, hs.y);
        float d;
        if (shape == 1) d = RoundBox(p, hs, min(vParams.y, rad));
        else if (shape == 2) d = length(p) - rad;
        else d = abs(length(p) - (rad - vExtra.y * 0.5)) - vExtra.y * 0.5;
        float aa = max(fwidth(d), 1e-4);
        c.a *= clamp(0.5 - d / aa, 0.0, 1.0);
    }
    if (int(vParams.z + 0.5) == 1) {
        // Radial fill: clockwise from the top.
        vec2 q = vLocal - 0.5;
        float t = atan(q.x, q.y) / 6.28318530718;
        if (t < 0.0) t += 1.0;
        if (t > vParams.w) discard;
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

}  // namespace kv::gl_shaders
