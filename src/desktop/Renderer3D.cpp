#include "desktop/Renderer3D.h"

#include <epoxy/gl.h>

#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace hr::desktop {

namespace {

constexpr int kShadowSize = 2048;
constexpr float kPi = 3.14159265f;

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel, uViewProj, uLightViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vLight;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(uModel) * aNormal;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
})";

const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vLight;
uniform vec3 uColor, uToLight, uEye, uFogColor;
uniform vec2 uFogRange;
uniform int uFog;
uniform sampler2D uShadow;
out vec4 oColor;
float Lit() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.z > 1.0 || p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(uShadow, 0));
    float s = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            s += p.z - 0.002 > texture(uShadow, p.xy + vec2(x, y) * texel).r ? 0.0 : 1.0;
    return s / 9.0;
}
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, normalize(uToLight)), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 c = uColor * (0.25 + 0.15 * sky + 0.7 * diffuse * Lit());
    if (uFog == 1) {
        float f = clamp((length(vWorld - uEye) - uFogRange.x) / (uFogRange.y - uFogRange.x),
                        0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    oColor = vec4(c, 1.0);
})";

const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel, uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); })";

const char* kDepthFragment = R"(#version 330 core
void main() {})";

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

GLuint Program(const char* vertex, const char* fragment) {
    const GLuint p = glCreateProgram();
    const GLuint v = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

struct Mesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
};

// Triangles as position and normal, six floats a vertex.
using Vertices = std::vector<float>;

void Push(Vertices& v, Vec3 p, Vec3 n) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

Vertices BoxVertices() {
    Vertices v;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3 n : normals) {
        // Two axes across the face, so its corners go round it.
        const Vec3 a = n.x != 0 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
        const Vec3 b = {n.y * a.z - n.z * a.y, n.z * a.x - n.x * a.z, n.x * a.y - n.y * a.x};
        const Vec3 c = n * 0.5f;
        const Vec3 p[4] = {c - a * 0.5f - b * 0.5f, c + a * 0.5f - b * 0.5f,
                           c + a * 0.5f + b * 0.5f, c - a * 0.5f + b * 0.5f};
        for (int i : {0, 1, 2, 0, 2, 3})
            Push(v, p[i], n);
    }
    return v;
}

Vertices CylinderVertices(int segments) {
    Vertices v;
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
        const Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        const Vec3 b0 = n0 * 0.5f + Vec3{0, -0.5f, 0}, b1 = n1 * 0.5f + Vec3{0, -0.5f, 0};
        const Vec3 t0 = n0 * 0.5f + Vec3{0, 0.5f, 0}, t1 = n1 * 0.5f + Vec3{0, 0.5f, 0};
        Push(v, b0, n0);
        Push(v, t1, n1);
        Push(v, b1, n1);
        Push(v, b0, n0);
        Push(v, t0, n0);
        Push(v, t1, n1);
        Push(v, {0, 0.5f, 0}, {0, 1, 0});
        Push(v, t1, {0, 1, 0});
        Push(v, t0, {0, 1, 0});
        Push(v, {0, -0.5f, 0}, {0, -1, 0});
        Push(v, b0, {0, -1, 0});
        Push(v, b1, {0, -1, 0});
    }
    return v;
}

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
            for (int i : {0, 2, 1, 0, 3, 2})
                Push(v, p[i] * 0.5f, p[i]);
        }
    return v;
}

Mesh Upload(const Vertices& v) {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    m.count = static_cast<GLsizei>(v.size() / 6);
    return m;
}

}  // namespace

struct Renderer3D::Impl {
    GLuint program = 0, depthProgram = 0;
    GLuint shadowFbo = 0, shadowMap = 0;
    Mesh meshes[3];

    Impl() {
        program = Program(kVertex, kFragment);
        depthProgram = Program(kDepthVertex, kDepthFragment);
        meshes[0] = Upload(BoxVertices());
        meshes[1] = Upload(CylinderVertices(24));
        meshes[2] = Upload(SphereVertices(12, 18));
        glGenTextures(1, &shadowMap);
        glBindTexture(GL_TEXTURE_2D, shadowMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                     GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~Impl() {
        for (Mesh& m : meshes) {
            glDeleteBuffers(1, &m.vbo);
            glDeleteVertexArrays(1, &m.vao);
        }
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowMap);
        glDeleteProgram(program);
        glDeleteProgram(depthProgram);
    }
    void DrawAll(GLuint prog, const std::vector<DrawItem>& items, bool colours) {
        const GLint model = glGetUniformLocation(prog, "uModel");
        const GLint colour = glGetUniformLocation(prog, "uColor");
        for (const DrawItem& item : items) {
            const Mesh& m = meshes[static_cast<int>(item.shape)];
            glUniformMatrix4fv(model, 1, GL_FALSE, item.model.m);
            if (colours) glUniform3f(colour, item.color.r, item.color.g, item.color.b);
            glBindVertexArray(m.vao);
            glDrawArrays(GL_TRIANGLES, 0, m.count);
        }
        glBindVertexArray(0);
    }
};

Renderer3D::Renderer3D() : impl_(std::make_unique<Impl>()) {}
Renderer3D::~Renderer3D() = default;

void Renderer3D::Draw(const View3D& view, const std::vector<DrawItem>& items, int width,
                      int height) {
    Impl& r = *impl_;
    // The light looks at the view's target from far along its direction.
    const float len = view.toLight.Length();
    const Vec3 toLight = len > 0 ? view.toLight * (1 / len) : Vec3{0, 1, 0};
    const Vec3 up = std::fabs(toLight.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Mat4 lightViewProj =
        Mat4::Ortho(view.shadowReach, view.shadowReach, 1, 4 * view.shadowReach) *
        Mat4::LookAt(view.target + toLight * (2 * view.shadowReach), view.target, up);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(r.depthProgram);
    glUniformMatrix4fv(glGetUniformLocation(r.depthProgram, "uLightViewProj"), 1, GL_FALSE,
                       lightViewProj.m);
    glDisable(GL_CULL_FACE);  // both faces cast, so thin and open shapes shade too
    r.DrawAll(r.depthProgram, items, false);
    glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

    glClearColor(view.fog ? view.fogColor.r : view.sky.r, view.fog ? view.fogColor.g : view.sky.g,
                 view.fog ? view.fogColor.b : view.sky.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    const Mat4 viewProj = Mat4::Perspective(view.fovYDegrees * kPi / 180, aspect, 0.1f, 500) *
                          Mat4::LookAt(view.eye, view.target, {0, 1, 0});
    glUseProgram(r.program);
    auto uniform = [&](const char* name) { return glGetUniformLocation(r.program, name); };
    glUniformMatrix4fv(uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    glUniform3f(uniform("uToLight"), toLight.x, toLight.y, toLight.z);
    glUniform3f(uniform("uEye"), view.eye.x, view.eye.y, view.eye.z);
    glUniform1i(uniform("uFog"), view.fog ? 1 : 0);
    glUniform3f(uniform("uFogColor"), view.fogColor.r, view.fogColor.g, view.fogColor.b);
    glUniform2f(uniform("uFogRange"), view.fogStart, view.fogEnd);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.shadowMap);
    glUniform1i(uniform("uShadow"), 0);
    r.DrawAll(r.program, items, true);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

}  // namespace hr::desktop
