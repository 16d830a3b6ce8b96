#pragma once
// The 3D view: boxes, cylinders and spheres in their colours, lit by one directional light
// that casts shadows (a depth map), with the scene's fog. Drawn under the canvases.
#include <memory>
#include <vector>

#include "desktop/Math3D.h"

namespace hr::desktop {

enum class Shape { Box, Cylinder, Sphere };  ///< unit size: 1 across, centred; cylinders along Y

struct DrawItem {
    Shape shape = Shape::Box;
    Mat4 model;
    Color color;
};

struct View3D {
    Vec3 eye{0, 3, 8};
    Vec3 target{0, 1, 0};
    float fovYDegrees = 50;
    Color sky{0.5f, 0.7f, 0.9f, 1};
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStart = 20, fogEnd = 120;
    Vec3 toLight{0.4f, 0.8f, 0.3f};  ///< towards the light
    float shadowReach = 12;          ///< half the side of the square the shadows cover
};

class Renderer3D {
  public:
    Renderer3D();
    ~Renderer3D();
    /// Draws `items` seen from `view` into the current framebuffer's `width` × `height`.
    void Draw(const View3D& view, const std::vector<DrawItem>& items, int width, int height);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace hr::desktop
