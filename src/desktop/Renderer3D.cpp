/*
 * Draws a list of items with OpenGL, either into the framebuffer that is bound or into a texture
 * of its own. A draw first finishes any set-up steps still open, sorts pointers to the items,
 * renders casters into a depth map from the light, then shades solid items, the sky and
 * see-through items in that order. Triangle meshes are uploaded once per key and version and are
 * named in items by the id that the upload call returns. That id holds while the key keeps being
 * asked for, since entries unused for many draws are dropped at the end of a draw. The GL context
 * must be current for set-up, uploads, draws and destruction.
 */
#include "desktop/Renderer3D.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/core/Log.h"

namespace hr::desktop {

namespace {

// Side of the shadow map in texels. Render also divides by it to find how much ground one texel
// covers, so the texture and the snapping stay in step.
constexpr int kShadowSize = 2048;
// Side of each ground layer in pixels. The noise periods 8, 32 and 128 divide it evenly, giving
// cells of 32, 8 and 2 pixels.
constexpr int kTextureSize = 256;
constexpr float kPi = 3.14159265f;

// The built-in shapes run from -0.5 to 0.5, so `vLocal` runs from minus half to plus half of
// `uSize`, and the patterns in kFragment keep their width however large the item is. On a road
// with a size of 8 across, the half width is 4 and the edge line lies between 3.25 and 3.5 from
// the middle. The model's scale can change the length of `vNormal`, which is why the fragment
// stage normalises it.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel, uViewProj, uLightViewProj;
uniform vec3 uSize;
out vec3 vNormal;
out vec3 vLocalNormal;
out vec3 vWorld;
out vec3 vLocal;
out vec4 vLight;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vLocal = aPos * uSize;
    vLocalNormal = aNormal;
    vNormal = mat3(uModel) * aNormal;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
})";

// Materials: 0 plain, 1 grass, 2 sand, 3 road, 4 facade, 5 parking bay, 6 glow.
// Compiled once a material (MATERIAL), so each program does only its own work.
const char* kFragment = R"(
in vec3 vNormal;
in vec3 vLocalNormal;
in vec3 vWorld;
in vec3 vLocal;
in vec4 vLight;
uniform vec4 uColor;
uniform vec3 uToLight, uEye, uFogColor, uSize;
uniform vec2 uFogRange;
uniform int uFog, uShadows;
uniform sampler2DShadow uShadow;
uniform sampler2DArray uGround;
out vec4 oColor;
float Lit() {
    if (uShadows == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.z > 1.0 || p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) return 1.0;
    return texture(uShadow, vec3(p.xy, p.z - 0.0015));
}
float Band(float v, float from, float to) { return step(from, v) * step(v, to); }
vec3 Surface(vec3 base, vec3 ln) {
    bool top = ln.y > 0.5;
#if MATERIAL == 1 || MATERIAL == 2
    {
        float layer = MATERIAL == 1 ? 0.0 : 2.0;
        vec3 close = texture(uGround, vec3(vWorld.xz / 7.0, layer)).rgb;
        vec3 wide = texture(uGround, vec3(vWorld.xz / 90.0, layer)).rgb;
        return base * close * (0.75 + 0.5 * wide);
    }
#elif MATERIAL == 3
    {
        vec3 asphalt = base * texture(uGround, vec3(vWorld.xz / 5.0, 1.0)).rgb;
        if (!top) return asphalt * 0.7;
        bool alongZ = uSize.x <= uSize.z;
        float across = alongZ ? vLocal.x : vLocal.z;
        float along = alongZ ? vLocal.z : vLocal.x;
        float halfWidth = (alongZ ? uSize.x : uSize.z) * 0.5;
        float edge = Band(abs(across), halfWidth - 0.75, halfWidth - 0.5);
        float centre = Band(abs(across), 0.0, 0.14) * step(fract(along / 7.0), 0.5);
        vec3 c = mix(asphalt, vec3(0.92, 0.92, 0.88), edge);
        return mix(c, vec3(0.98, 0.8, 0.2), centre);
    }
#elif MATERIAL == 4
    {
        if (top) return base * 0.55;
        float u = abs(ln.x) > 0.5 ? vLocal.z : vLocal.x;
        float v = vLocal.y + uSize.y * 0.5;
        float window = Band(fract(u / 3.2 + 0.5), 0.22, 0.78) * Band(fract(v / 3.4), 0.3, 0.82) *
                       step(1.5, v) * step(v, uSize.y - 0.8);
        float floors = Band(fract(v / 3.4), 0.0, 0.06);
        vec3 glass = mix(vec3(0.16, 0.24, 0.33), vec3(0.55, 0.68, 0.8), fract(sin(floor(u / 3.2) * 12.9 + floor(v / 3.4) * 78.2) * 437.5) * 0.6);
        return mix(base * (1.0 - 0.25 * floors), glass, window);
    }
#elif MATERIAL == 5
    {
        if (!top) return base;
        float border = 1.0 - Band(abs(vLocal.x), 0.0, uSize.x * 0.5 - 0.3) *
                                 Band(abs(vLocal.z), 0.0, uSize.z * 0.5 - 0.3);
        float stripes = step(0.5, fract((vLocal.x + vLocal.z) / 1.6)) * 0.12;
        return mix(base * (1.0 - stripes), vec3(0.96), border);
    }
#else
    return base;
#endif
}
void main() {
    vec3 n = normalize(vNormal);
    vec3 base = Surface(uColor.rgb, vLocalNormal);
#if MATERIAL == 6
    vec3 c = base;
#else
    float diffuse = max(dot(n, normalize(uToLight)), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 c = base * (0.3 + 0.18 * sky + 0.72 * diffuse * Lit());
#endif
    if (uFog == 1) {
        float f = clamp((length(vWorld - uEye) - uFogRange.x) / (uFogRange.y - uFogRange.x),
                        0.0, 1.0);
        c = mix(c, uFogColor, f * f * (3.0 - 2.0 * f));
    }
    oColor = vec4(c, uColor.a);
})";

// Reads the position at location 0 as kVertex does, so the vertex arrays made by Upload serve both
// passes.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel, uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); })";

// Nothing to output: the shadow framebuffer has no colour attachment, and depth is written without
// the shader's help.
const char* kDepthFragment = R"(#version 330 core
void main() {})";

// The sky: one triangle over the screen, from the zenith's blue down to the fog at the horizon.
const char* kSkyVertex = R"(#version 330 core
const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
uniform mat4 uInverseViewProj;
out vec3 vDirection;
void main() {
    vec2 c = corners[gl_VertexID];
    vec4 farP = uInverseViewProj * vec4(c, 1.0, 1.0);
    vec4 nearP = uInverseViewProj * vec4(c, -1.0, 1.0);
    vDirection = farP.xyz / farP.w - nearP.xyz / nearP.w;
    gl_Position = vec4(c, 0.9999, 1.0);
})";

// Directions below the horizon are clamped to the horizon colour. The power 0.55 brings the
// zenith's colour in early: at a height of 0.25 the mix is already about 47 percent zenith. Around
// the sun the power 600 gives a small disc and the power 12 a wide, faint glow.
const char* kSkyFragment = R"(#version 330 core
in vec3 vDirection;
uniform vec3 uZenith, uHorizon, uToLight;
out vec4 oColor;
void main() {
    vec3 d = normalize(vDirection);
    float up = clamp(d.y, 0.0, 1.0);
    vec3 c = mix(uHorizon, uZenith, pow(up, 0.55));
    float sun = max(dot(d, normalize(uToLight)), 0.0);
    c += vec3(1.0, 0.92, 0.7) * (pow(sun, 600.0) * 1.5 + pow(sun, 12.0) * 0.18);
    oColor = vec4(c, 1.0);
})";

// Returns the shader's name even when compiling fails; the failure goes to the log, its text cut
// to what the buffer holds.
GLuint Compile(GLenum type, const char* source) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("Window: a 3D shader does not compile: ") + log);
    }
    return s;
}

// Takes the fragment source as a string because the material programs are put together at run
// time.
GLuint Program(const char* vertex, const std::string& fragment) {
    const GLuint p = glCreateProgram();
    const GLuint v = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fragment.c_str());
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

// Plain GL names without a destructor: a copy refers to the same objects, so one owner has to pass
// them to Free. `count` is in vertices, and zero means there is nothing to draw.
struct GpuMesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
};

// Triangles as position and normal, six floats a vertex.
using Vertices = std::vector<float>;

// The order of position then normal is what the attribute offsets in Upload expect.
void Push(Vertices& v, Vec3 p, Vec3 n) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// A unit cube about the origin, with corners repeated for each face so that the normals stay flat:
// 6 faces of 6 vertices make 36.
Vertices BoxVertices() {
    Vertices v;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3 n : normals) {
        // Two axes across the face, so its corners go round it.
        const Vec3 a = n.x != 0 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
        // Taking the cross product in this order makes a, b and n right-handed, so the corners run
        // counter-clockwise seen from outside. Swapping the operands would turn the faces inside
        // out and culling would drop them.
        const Vec3 b = Cross(n, a);
        const Vec3 c = n * 0.5f;
        const Vec3 p[4] = {c - a * 0.5f - b * 0.5f, c + a * 0.5f - b * 0.5f,
                           c + a * 0.5f + b * 0.5f, c - a * 0.5f + b * 0.5f};
        // The quad is split along the diagonal from corner 0 to corner 2, and both halves keep its
        // winding.
        for (int i : {0, 1, 2, 0, 2, 3})
            Push(v, p[i], n);
    }
    return v;
}

// A cylinder (`topRadius` 0.5) or a cone (`topRadius` 0) along Y.
Vertices RoundVertices(int segments, float topRadius) {
    Vertices v;
    const float slope = 0.5f - topRadius;  // how far the side leans in over its height of 1
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
        const Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        // The normal stands at right angles to the leaning side. For a cone the side goes in 0.5
        // over a height of 1, so the normal is 1 outward and 0.5 up; for a cylinder the slope is 0
        // and it points straight out.
        const Vec3 n0 = (d0 + Vec3{0, slope, 0}).Normalized();
        const Vec3 n1 = (d1 + Vec3{0, slope, 0}).Normalized();
        const Vec3 b0 = d0 * 0.5f + Vec3{0, -0.5f, 0}, b1 = d1 * 0.5f + Vec3{0, -0.5f, 0};
        const Vec3 t0 = d0 * topRadius + Vec3{0, 0.5f, 0}, t1 = d1 * topRadius + Vec3{0, 0.5f, 0};
        // The angle turns from x towards z, so going b0, t1, b1 is what winds counter-clockwise
        // from outside.
        Push(v, b0, n0);
        Push(v, t1, n1);
        Push(v, b1, n1);
        // On a cone t0 and t1 are the same point, so this second triangle has no area and draws
        // nothing.
        Push(v, b0, n0);
        Push(v, t0, n0);
        Push(v, t1, n1);
        // A cone ends in a point and needs no lid.
        if (topRadius > 0) {
            Push(v, {0, 0.5f, 0}, {0, 1, 0});
            Push(v, t1, {0, 1, 0});
            Push(v, t0, {0, 1, 0});
        }
        // The bottom lid takes its rim points in the opposite order to the top one, so that it
        // faces down.
        Push(v, {0, -0.5f, 0}, {0, -1, 0});
        Push(v, b0, {0, -1, 0});
        Push(v, b1, {0, -1, 0});
    }
    return v;
}

// A sphere of radius 0.5 cut into latitude rings and longitude segments. The unit vector to a
// point serves as its normal and, halved, as its position. At the poles two corners of a cell
// coincide, so one of its two triangles collapses.
Vertices SphereVertices(int rings, int segments) {
    Vertices v;
    auto at = [](float lat, float lon) {
        return Vec3{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const float la0 = -kPi / 2 + kPi * r / rings, la1 = -kPi / 2 + kPi * (r + 1) / rings;
            const float lo0 = 2 * kPi * s / segments, lo1 = 2 * kPi * (s + 1) / segments;
            const Vec3 p[4] = {at(la0, lo0), at(la0, lo1), at(la1, lo1), at(la1, lo0)};
            // Corners 0, 1, 2, 3 run clockwise seen from outside, so each triangle swaps its last
            // two to face outward.
            for (int i : {0, 2, 1, 0, 3, 2})
                Push(v, p[i] * 0.5f, p[i]);
        }
    return v;
}

// A mesh's triangles with flat normals, facing the way its corners wind (counter-clockwise).
Vertices MeshVertices(const std::vector<Vec3>& points, const std::vector<int>& triangles) {
    Vertices v;
    const int count = static_cast<int>(points.size());
    // The bound `i + 2` leaves out one or two leftover indices at the end and also copes with an
    // empty list.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // A triangle that names a point outside the list is skipped whole, before any point is
        // read.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        const Vec3 n = Cross(points[b] - points[a], points[c] - points[a]).Normalized();
        // Each triangle gets its own copies of its corners, since a shared point needs a different
        // normal in each flat face.
        for (int k : {a, b, c})
            Push(v, points[static_cast<size_t>(k)], n);
    }
    return v;
}

// Makes a vertex array and buffer that the caller then owns. Empty input still creates both but
// gives a count of 0, which DrawAll skips.
GpuMesh Upload(const Vertices& v) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array remembers the buffer bound at this call, so the buffer must be bound before
    // it. A vertex takes 24 bytes, with the normal starting at byte 12.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    m.count = static_cast<GLsizei>(v.size() / 6);
    return m;
}

// Deleting the name 0 does nothing in GL, and the mesh is reset to zeros, so freeing an empty or
// already freed mesh is harmless.
void Free(GpuMesh& m) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteVertexArrays(1, &m.vao);
    m = {};
}

// Value noise that tiles over the texture: a few octaves of a hashed lattice.
float Noise(int x, int y, int period, std::uint32_t seed) {
    auto hash = [&](int i, int j) {
        // Lattice coordinates wrap at `period`, so column `period` hashes like column 0 and the
        // right edge meets the left one; the same holds for rows. The double remainder also brings
        // negative coordinates into range. The arithmetic is unsigned, where overflow simply
        // wraps.
        std::uint32_t h = static_cast<std::uint32_t>((i % period + period) % period) * 374761393u +
                          static_cast<std::uint32_t>((j % period + period) % period) * 668265263u +
                          seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        // The low 16 bits become a value from 0 to 1, both ends included.
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    };
    // Pixels per lattice cell. With period 32 a cell is 8 pixels, so x = 20 lies at 2.5: cell 2,
    // halfway across.
    const float cell = static_cast<float>(kTextureSize) / static_cast<float>(period);
    const float fx = static_cast<float>(x) / cell, fy = static_cast<float>(y) / cell;
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    // The weights are eased so that the slope is zero at the lattice points; plain linear weights
    // would show the cell borders as creases.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float top = hash(ix, iy) + (hash(ix + 1, iy) - hash(ix, iy)) * sx;
    const float bottom = hash(ix, iy + 1) + (hash(ix + 1, iy + 1) - hash(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Three ground textures, tinted by the items' colours: grass, asphalt and sand.
std::vector<unsigned char> GroundTextures() {
    const int n = kTextureSize;
    // Three RGBA layers one after another, the layout that glTexImage3D reads in
    // MakeGroundTextures.
    std::vector<unsigned char> pixels(static_cast<size_t>(n) * n * 4 * 3);
    for (int layer = 0; layer < 3; ++layer)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // The seeds are 1 to 3, 7 to 9 and 13 to 15 over the three layers, so no octave
                // repeats the pattern of another.
                const float coarse = Noise(x, y, 8, layer + 1), mid = Noise(x, y, 32, layer + 7);
                const float fine = Noise(x, y, 128, layer + 13);
                float r = 1, g = 1, b = 1;
                if (layer == 0) {  // grass: blades and patches
                    // With all three noises at 0.5, k is 0.91, giving red 0.91, green 0.91 and
                    // blue 0.73. The coarse noise enters red a second time, so the bright patches
                    // also turn yellower.
                    const float k = 0.72f + 0.22f * coarse + 0.16f * mid + 0.22f * (fine - 0.5f);
                    r = k * (0.9f + 0.2f * coarse);
                    g = k;
                    b = k * 0.8f;
                } else if (layer == 1) {  // asphalt: grit
                    // Where the fine noise passes 0.93 a step of 0.25 is added, which makes sparse
                    // bright specks. The sum can go above 1 and is clamped when stored.
                    const float k = 0.82f + 0.1f * coarse + 0.18f * (fine - 0.5f) +
                                    (fine > 0.93f ? 0.25f : 0.0f);
                    r = g = b = k;
                } else {  // sand: ripples and pebbles
                    const float k = 0.8f + 0.14f * coarse + 0.1f * mid + 0.12f * (fine - 0.5f);
                    r = k;
                    g = k * 0.97f;
                    b = k * 0.92f;
                }
                // Layer, then row, then column, at four bytes a pixel: layer 1, y 2, x 3 starts at
                // byte ((256 + 2) * 256 + 3) * 4 = 264204.
                unsigned char* p = &pixels[((static_cast<size_t>(layer) * n + y) * n + x) * 4];
                auto byte = [](float v) {
                    // Clamped first, as converting a float outside the byte's range is undefined;
                    // the added 0.5 rounds to nearest, so 0.5 becomes 128.
                    return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
                };
                p[0] = byte(r);
                p[1] = byte(g);
                p[2] = byte(b);
                p[3] = 255;
            }
    return pixels;
}

}  // namespace

// Owns the GL objects and the state kept between draws. Everything starts at zero and no GL call
// is made until the first set-up step, mesh upload or draw.
struct Renderer3D::Impl {
    // One program for each MATERIAL value from 0 to 6 in kFragment. DrawAll uses an item's
    // material as the index, so the two numberings must agree.
    static constexpr int kMaterials = 7;
    GLuint programs[kMaterials] = {};
    GLuint depthProgram = 0, skyProgram = 0, skyVao = 0;
    GLuint shadowFbo = 0, shadowMap = 0, ground = 0;
    GLuint offscreenFbo = 0, offscreenColour = 0, offscreenDepth = 0;
    int offscreenW = 0, offscreenH = 0;
    // Indexed by the value of Shape in MeshOf: box, cylinder, sphere and cone, in the order
    // SetUpStep fills them.
    GpuMesh shapes[4];
    struct CachedMesh {
        // The caller's version of the geometry; a different one makes Mesh upload again.
        std::uint64_t version = 0;
        GpuMesh mesh;
        // The value of `draws` when Mesh was last called for this key. Drawing an item does not
        // refresh it.
        std::uint64_t lastUsed = 0;
    };
    // The entries must not move, because meshById points into them. A std::map keeps the addresses
    // of its other entries through inserts and erases.
    std::map<std::uintptr_t, CachedMesh> meshes;
    // An item's mesh id is an index here. A freed mesh leaves a null slot, so the other ids stay
    // put, and Mesh hands the slot out again later.
    std::vector<GpuMesh*> meshById;
    // Pointers into the caller's items, refilled by each Render. It is a member so that its
    // storage is reused from draw to draw.
    std::vector<const DrawItem*> order;
    // Counts Render calls, into the window or a texture alike, and is the clock by which unused
    // meshes age.
    std::uint64_t draws = 0;

    // The set-up, in pieces: each material's program, the shadow pass's and the sky's, the
    // shapes, the shadow map and the ground textures. The window does one a frame after its
    // first (software OpenGL takes tens of milliseconds a program); drawing does the rest.
    static constexpr int kSetUpSteps = kMaterials + 5;
    // The next step to run: 0 to 6 are the materials, 7 the depth program, 8 the sky, 9 the
    // shapes, 10 the shadow map and 11 the ground.
    int setUp = 0;
    // Runs one step and tells whether more are left: the twelfth call does the last step and
    // returns false, as do later calls, which do nothing.
    bool SetUpStep() {
        if (setUp >= kSetUpSteps) return false;
        const int step = setUp++;
        if (step < kMaterials) {
            // GLSL wants `#version` ahead of everything else, so kFragment leaves it out and the
            // version and the material's define are put in front here.
            programs[step] = Program(kVertex, "#version 330 core\n#define MATERIAL " +
                                                  std::to_string(step) + "\n" + kFragment);
        } else if (step == kMaterials) {
            depthProgram = Program(kDepthVertex, kDepthFragment);
        } else if (step == kMaterials + 1) {
            skyProgram = Program(kSkyVertex, kSkyFragment);
            // The sky has no vertex data, but the core profile refuses to draw without a vertex
            // array bound.
            glGenVertexArrays(1, &skyVao);
        } else if (step == kMaterials + 2) {
            shapes[0] = Upload(BoxVertices());
            shapes[1] = Upload(RoundVertices(24, 0.5f));
            shapes[2] = Upload(SphereVertices(12, 18));
            shapes[3] = Upload(RoundVertices(20, 0));
        } else if (step == kMaterials + 3) {
            MakeShadowMap();
        } else {
            MakeGroundTextures();
        }
        return setUp < kSetUpSteps;
    }
    void MakeShadowMap() {
        glGenTextures(1, &shadowMap);
        glBindTexture(GL_TEXTURE_2D, shadowMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                     GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        // Compared in the lookup and filtered: soft edges for one fetch.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        // The lookup gives 1 where the fragment is no farther from the light than the stored
        // depth, so 1 means lit. Lit takes 0.0015 off the fragment's depth first, which keeps a
        // surface from shading itself.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        GLint target = 0;
        // This step can run inside Render while DrawToTexture has its framebuffer bound, so the
        // binding is put back at the end; otherwise the picture would go to the wrong target.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
        // With depth as its sole attachment, the framebuffer has its colour draw and read buffers
        // turned off.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    }
    void MakeGroundTextures() {
        const std::vector<unsigned char> pixels = GroundTextures();
        glGenTextures(1, &ground);
        glBindTexture(GL_TEXTURE_2D_ARRAY, ground);
        // The layer order (grass 0, asphalt 1, sand 2) is the one kFragment samples by.
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kTextureSize, kTextureSize, 3, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        // Must follow the upload, since it builds the smaller levels from level 0, and the
        // minifying filter below reads them.
        glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The patterns repeat across the world, and Noise wraps at the edges so that the repeats
        // join.
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    }
    // Names still at 0 because their set-up step never ran are ignored by GL. meshById owns
    // nothing, so the meshes are freed through the map alone.
    ~Impl() {
        for (GpuMesh& m : shapes)
            Free(m);
        for (auto& [key, cached] : meshes)
            Free(cached.mesh);
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowMap);
        glDeleteTextures(1, &ground);
        DropOffscreen();
        glDeleteVertexArrays(1, &skyVao);
        for (GLuint p : programs)
            glDeleteProgram(p);
        glDeleteProgram(depthProgram);
        glDeleteProgram(skyProgram);
    }
    // Zeroes the names but keeps the recorded size; the missing framebuffer is what makes
    // DrawToTexture build anew.
    void DropOffscreen() {
        if (offscreenFbo) glDeleteFramebuffers(1, &offscreenFbo);
        if (offscreenColour) glDeleteTextures(1, &offscreenColour);
        if (offscreenDepth) glDeleteRenderbuffers(1, &offscreenDepth);
        offscreenFbo = offscreenColour = offscreenDepth = 0;
    }
    // Gives null for an id out of range or one whose mesh was freed, and DrawAll then passes over
    // the item.
    const GpuMesh* MeshOf(const DrawItem& item) const {
        if (item.shape != Shape::Mesh) return &shapes[static_cast<int>(item.shape)];
        if (item.mesh < 0 || item.mesh >= static_cast<int>(meshById.size())) return nullptr;
        return meshById[static_cast<size_t>(item.mesh)];
    }
    // The shadow casters into the depth map (`shading` false), or the items in their
    // materials' programs: the solid ones, or (`clear`) the see-through ones.
    void DrawAll(const std::vector<const DrawItem*>& items, bool shading, bool clear) {
        // When shading, the program starts at 0 so that the first item drawn selects its own. In
        // the depth pass Render has already put depthProgram in use.
        GLuint prog = shading ? 0 : depthProgram;
        GLint model = glGetUniformLocation(depthProgram, "uModel"), colour = -1, size = -1;
        for (const DrawItem* each : items) {
            const DrawItem& item = *each;
            // Keeps the items whose see-through state matches the pass: an alpha of 0.5 is drawn
            // when `clear` is true and skipped when it is false.
            if (shading && (item.color.a < 1) != clear) continue;
            // See-through items cast no shadow, whatever their flag says.
            if (!shading && (!item.castsShadow || item.color.a < 1)) continue;
            const GpuMesh* m = MeshOf(item);
            if (!m || m->count == 0) continue;
            if (shading && prog != programs[static_cast<int>(item.material)]) {
                prog = programs[static_cast<int>(item.material)];
                glUseProgram(prog);
                // Locations belong to one program, so they are looked up again at each switch. A
                // uniform the compiler dropped gives -1, and setting that is silently ignored.
                model = glGetUniformLocation(prog, "uModel");
                colour = glGetUniformLocation(prog, "uColor");
                size = glGetUniformLocation(prog, "uSize");
            }
            glUniformMatrix4fv(model, 1, GL_FALSE, item.model.m);
            if (shading) {
                glUniform4f(colour, item.color.r, item.color.g, item.color.b, item.color.a);
                glUniform3f(size, item.size.x, item.size.y, item.size.z);
            }
            glBindVertexArray(m->vao);
            glDrawArrays(GL_TRIANGLES, 0, m->count);
        }
        glBindVertexArray(0);
    }
    void Render(const View3D& view, const std::vector<DrawItem>& items, int width, int height);
};

// Draws into the framebuffer and viewport the caller has set. `width` and `height` serve just for
// the aspect ratio. It ends with blending, depth test, culling and scissor test off and no program
// in use.
void Renderer3D::Impl::Render(const View3D& view, const std::vector<DrawItem>& items, int width,
                              int height) {
    // Finishes whatever set-up is left, so a draw works even if SetUpStep was never called from
    // outside.
    while (SetUpStep()) {
    }
    ++draws;
    // Near things first, so what they hide is never shaded; the ground and roads (which cast
    // no shadow) after them, as they lie under everything.
    order.clear();
    for (const DrawItem& item : items)
        order.push_back(&item);
    auto key = [&](const DrawItem* d) {
        // Squared distance from the eye to the item's origin, which is the translation in elements
        // 12 to 14 of its matrix. The 1e12 added for items without a shadow is the square of a
        // million units, so they sort behind any caster nearer than that.
        const float dist =
            (Vec3{d->model.m[12], d->model.m[13], d->model.m[14]} - view.eye).SqrLength();
        return d->castsShadow ? dist : dist + 1e12f;
    };
    std::sort(order.begin(), order.end(),
              [&](const DrawItem* a, const DrawItem* b) { return key(a) < key(b); });
    // The light looks at the view's target from far along its direction; its square moves in
    // whole texels, so the shadows' edges stand still while the view moves.
    const Vec3 toLight = view.toLight.Length() > 0 ? view.toLight.Normalized() : Vec3{0, 1, 0};
    // Near the vertical the usual up vector would be almost parallel to the view direction and
    // give no usable axes, so z takes over.
    const Vec3 up = std::fabs(toLight.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    // The light's view is fixed to the world origin and not to the target; the grid of texels thus
    // stays the same while the target moves over it.
    const Mat4 lightView = Mat4::LookAt(toLight * (4 * view.shadowReach), {}, up);
    Vec3 centre = lightView.Point(view.target);
    // With a reach of 100 a texel covers 200 / 2048, about 0.098 units. A centre at x = 5 is 51.2
    // texels along and snaps to 51, which is 4.98.
    const float texel = 2 * view.shadowReach / kShadowSize;
    centre.x = std::floor(centre.x / texel) * texel;
    centre.y = std::floor(centre.y / texel) * texel;
    // Just x and y are shifted to the snapped centre. Depth is still measured from the light's
    // place, four reaches from the world origin.
    const Mat4 lightViewProj =
        Mat4::Ortho(view.shadowReach, view.shadowReach, 1, 8 * view.shadowReach) *
        Mat4::Translate({-centre.x, -centre.y, 0}) * lightView;
    // The view from above goes without shadows, and further down also without fog and sky.
    const bool shadows = view.shadows && !view.topDown;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Depth writes have to be on before the clears below, because the mask applies to glClear too.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the view mirrors the world's counter-clockwise faces (Mat4::LookAt)

    GLint viewport[4];
    // Kept so that the caller's viewport can return after the shadow pass, which needs one of the
    // map's size.
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    // When this pass is skipped the map keeps its old contents, but `uShadows` is then 0 and the
    // shader never looks at it.
    if (shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(depthProgram);
        glUniformMatrix4fv(glGetUniformLocation(depthProgram, "uLightViewProj"), 1, GL_FALSE,
                           lightViewProj.m);
        glDisable(GL_CULL_FACE);  // both faces cast, so thin and open shapes shade too
        DrawAll(order, false, false);
        glEnable(GL_CULL_FACE);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }

    const Color horizon = view.fog ? view.fogColor : view.sky;
    glClearColor(horizon.r, horizon.g, horizon.b, 1);
    // The scissor test is off, so this clears the whole target and not just the viewport.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A height of zero would divide by zero, so the aspect falls back to 1.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    Mat4 viewProj;
    if (view.topDown) {
        // Looking straight down, y cannot serve as the up vector; z is used, which puts larger z
        // towards the top of the picture.
        viewProj = Mat4::Ortho(view.halfExtent * aspect, view.halfExtent, 0.5f, view.farPlane) *
                   Mat4::LookAt(view.eye, view.eye - Vec3{0, 1, 0}, {0, 0, 1});
    } else {
        viewProj = Mat4::Perspective(view.fovYDegrees * kPi / 180, aspect, 0.3f, view.farPlane) *
                   Mat4::LookAt(view.eye, view.target, {0, 1, 0});
    }
    // Uniform values are stored per program, so the frame's values are set on all seven, including
    // those no item uses this time.
    for (const GLuint program : programs) {
        glUseProgram(program);
        auto uniform = [&](const char* name) { return glGetUniformLocation(program, name); };
        glUniformMatrix4fv(uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
        glUniformMatrix4fv(uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
        glUniform3f(uniform("uToLight"), toLight.x, toLight.y, toLight.z);
        glUniform3f(uniform("uEye"), view.eye.x, view.eye.y, view.eye.z);
        glUniform1i(uniform("uFog"), view.fog && !view.topDown ? 1 : 0);
        glUniform1i(uniform("uShadows"), shadows ? 1 : 0);
        glUniform3f(uniform("uFogColor"), view.fogColor.r, view.fogColor.g, view.fogColor.b);
        glUniform2f(uniform("uFogRange"), view.fogStart, view.fogEnd);
        // The two samplers have different types and so must not share a texture unit, or GL
        // rejects the draw. Units 0 and 1 match the bindings made below.
        glUniform1i(uniform("uShadow"), 0);
        glUniform1i(uniform("uGround"), 1);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, ground);
    DrawAll(order, true, false);
    if (!view.topDown) {
        // The sky where nothing stands (at the far plane, behind everything drawn).
        glDepthFunc(GL_LEQUAL);
        glUseProgram(skyProgram);
        // The inverse turns screen corners back into world points, near and far, whose difference
        // is the viewing direction the sky is coloured by.
        glUniformMatrix4fv(glGetUniformLocation(skyProgram, "uInverseViewProj"), 1, GL_FALSE,
                           viewProj.Inverse().m);
        // Without fog the horizon has this same colour, so the sky is one shade apart from the sun
        // and its glow.
        const Color zenith = view.sky;
        glUniform3f(glGetUniformLocation(skyProgram, "uZenith"), zenith.r, zenith.g, zenith.b);
        glUniform3f(glGetUniformLocation(skyProgram, "uHorizon"), horizon.r, horizon.g, horizon.b);
        glUniform3f(glGetUniformLocation(skyProgram, "uToLight"), toLight.x, toLight.y, toLight.z);
        // The sky leaves the depth buffer alone, so it still holds the solid items for the
        // see-through pass.
        glDepthMask(GL_FALSE);
        glBindVertexArray(skyVao);
        // The three corners come from `gl_VertexID` in kSkyVertex, so no buffer is read.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }
    // See-through things last, over what stands behind them.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through items are still tested against the solid ones but do not write depth, so one of
    // them cannot cut out another.
    glDepthMask(GL_FALSE);
    DrawAll(order, true, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    // Unit 0 is made active again so that later texture calls do not land on unit 1.
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Meshes nobody asked for in a while (a level left behind) are freed.
    for (auto it = meshes.begin(); it != meshes.end();) {
        // A mesh last asked for at draw 399 goes at the end of draw 1000, as 601 is over 600. To
        // keep one alive, Mesh must be called for it now and then, even if its geometry has not
        // changed.
        if (draws - it->second.lastUsed > 600) {
            // The slot is cleared before the entry is erased, as its pointer would otherwise
            // dangle and MeshOf would hand it out.
            for (GpuMesh*& m : meshById)
                if (m == &it->second.mesh) m = nullptr;
            Free(it->second.mesh);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

Renderer3D::Renderer3D() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is a complete type, because its owner has to be able to delete it.
Renderer3D::~Renderer3D() = default;

// Lets the caller spread the set-up over several frames; false means that nothing is left to do.
bool Renderer3D::SetUpStep() {
    return impl_->SetUpStep();
}

void Renderer3D::Draw(const View3D& view, const std::vector<DrawItem>& items, int width,
                      int height) {
    impl_->Render(view, items, width, height);
}

// Renders into a texture that the renderer keeps and overwrites at the next call. The returned
// name holds until a call with another size or the renderer's end, so the caller must not delete
// it.
unsigned Renderer3D::DrawToTexture(const View3D& view, const std::vector<DrawItem>& items,
                                   int width, int height) {
    Impl& r = *impl_;
    // The texture and framebuffer are reused while the size stays the same.
    if (width != r.offscreenW || height != r.offscreenH || !r.offscreenFbo) {
        r.DropOffscreen();
        r.offscreenW = width;
        r.offscreenH = height;
        glGenTextures(1, &r.offscreenColour);
        glBindTexture(GL_TEXTURE_2D, r.offscreenColour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // The default minifying filter expects mipmaps, which this texture lacks, and sampling it
        // would then fail.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Depth is needed while drawing but never sampled, so a renderbuffer will do.
        glGenRenderbuffers(1, &r.offscreenDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, r.offscreenDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &r.offscreenFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, r.offscreenFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               r.offscreenColour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  r.offscreenDepth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Bound before Render, which reads the current framebuffer and viewport and returns to them
    // after its shadow pass.
    glBindFramebuffer(GL_FRAMEBUFFER, r.offscreenFbo);
    glViewport(0, 0, width, height);
    r.Render(view, items, width, height);
    // Framebuffer 0 is bound afterwards, whatever was bound before the call; the viewport is put
    // back as it was.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return r.offscreenColour;
}

// Gives the id to put in an item's `mesh`. While key and version stay the same the geometry is not
// read again, so a caller that changes its points must also change the version.
int Renderer3D::Mesh(std::uintptr_t key, std::uint64_t version, const std::vector<Vec3>& vertices,
                     const std::vector<int>& triangles) {
    Impl& r = *impl_;
    auto [it, added] = r.meshes.try_emplace(key);
    Impl::CachedMesh& cached = it->second;
    // A new entry starts with version 0, which a caller may also pass, so `added` is what
    // guarantees the first upload.
    if (added || cached.version != version) {
        Free(cached.mesh);
        // The new mesh takes the old one's place in the same entry, so an id already given out
        // shows the new geometry.
        cached.mesh = Upload(MeshVertices(vertices, triangles));
        cached.version = version;
    }
    cached.lastUsed = r.draws;
    // A key that already has a slot keeps its id; failing that, the first freed slot is taken, and
    // the list grows when there is none.
    for (size_t i = 0; i < r.meshById.size(); ++i)
        if (r.meshById[i] == &cached.mesh) return static_cast<int>(i);
    for (size_t i = 0; i < r.meshById.size(); ++i)
        if (!r.meshById[i]) {
            r.meshById[i] = &cached.mesh;
            return static_cast<int>(i);
        }
    r.meshById.push_back(&cached.mesh);
    return static_cast<int>(r.meshById.size()) - 1;
}

}  // namespace hr::desktop
