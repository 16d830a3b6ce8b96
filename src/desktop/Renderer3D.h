#pragma once
// The 3D view: boxes, cylinders, spheres, cones and triangle meshes in their colours and
// materials (textured grass, sand and asphalt, road markings, windowed facades, parking bays),
// lit by one directional light that casts shadows (a depth map), under a sky that meets the
// scene's fog at the horizon. Drawn under the canvases, or into a texture (the minimap).
#include <cstdint>
#include <memory>
#include <vector>

#include "desktop/Math3D.h"
#include "platform/render/Visual.h"

namespace hr::desktop {

enum class Shape { Box, Cylinder, Sphere, Cone, Mesh };  ///< unit size: 1 across, centred; Y up

/// How a surface looks beyond its colour (the Visuals' materials). Textures and markings follow
/// the item's `size`.
using Material = VisualMaterial;

struct DrawItem {
    Shape shape = Shape::Box;
    Mat4 model;
    Color color;
    Material material = Material::Plain;
    Vec3 size{1, 1, 1};  ///< metres the unit shape stands for (textures and markings)
    int mesh = -1;       ///< Shape::Mesh: an id from Renderer3D::Mesh
    bool castsShadow = true;
};

struct View3D {
    Vec3 eye{0, 3, 8};
    Vec3 target{0, 1, 0};
    float fovYDegrees = 50;
    bool topDown = false;  ///< straight down from `eye`, orthographic, `halfExtent` metres
    float halfExtent = 40;
    Color sky{0.5f, 0.7f, 0.9f, 1};
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStart = 20, fogEnd = 120;
    Vec3 toLight{0.4f, 0.8f, 0.3f};  ///< towards the light
    float shadowReach = 12;          ///< half the side of the square the shadows cover
    bool shadows = true;
    float farPlane = 500;
};

class Renderer3D {
  public:
    /// Needs the OpenGL context current; sets nothing up yet.
    Renderer3D();
    ~Renderer3D();
    /// Does the next piece of the set-up (a shader program, the shapes, the shadow map, the
    /// ground textures) and returns whether any is left. Drawing first does what is left.
    bool SetUpStep();
    /// Draws `items` seen from `view` into the current framebuffer's `width` × `height`.
    void Draw(const View3D& view, const std::vector<DrawItem>& items, int width, int height);
    /// Draws them into a texture of its own (`width` × `height`) and returns its OpenGL name;
    /// the window's framebuffer is bound again afterwards.
    unsigned DrawToTexture(const View3D& view, const std::vector<DrawItem>& items, int width,
                           int height);
    /// The id of a triangle mesh (positions, three indices a triangle) for Shape::Mesh, kept
    /// while `key` asks for it with the same `version` at least once every few seconds.
    int Mesh(std::uintptr_t key, std::uint64_t version, const std::vector<Vec3>& vertices,
             const std::vector<int>& triangles);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace hr::desktop
