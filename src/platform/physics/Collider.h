#pragma once
// Colliders: the shapes of the physics world. A collider belongs to the nearest Rigidbody on
// its object or an ancestor (several colliders of one body make one compound shape); with no
// body above it, it is static. Sizes are metres in the object's local space (its scale is not
// applied). A trigger collider detects and reports contacts and never pushes.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hr {

class Rigidbody;
class PhysicsWorld;

enum class ColliderShape { Box, Sphere, Capsule, Cylinder, Mesh, HeightField };

class Collider : public Component {
  public:
    ~Collider() override;
    ColliderShape shape() const { return shape_; }

    /// Detects and reports (OnTriggerEnter/Exit) without pushing.
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    /// The shape's centre in the object's local space.
    Vec3 center() const { return center_; }
    void SetCenter(Vec3 c);
    /// Surface friction (0..) and bounciness (0..1), combined with the other side's by product.
    float friction() const { return friction_; }
    void SetFriction(float f);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float b);
    /// Whether a static solid collider counts as ground for the navigation mesh (default true).
    bool navigationWalkable = true;

    /// The body this collider moves with: the first Rigidbody on its object or an ancestor, or
    /// null when the collider is static.
    Rigidbody* attachedRigidbody() const;

  protected:
    explicit Collider(ColliderShape shape) : shape_(shape) {}
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// The shape or its settings changed: the world rebuilds it before the next step.
    void Changed();

  private:
    friend class PhysicsWorld;
    ColliderShape shape_;
    bool isTrigger_ = false;
    Vec3 center_;
    float friction_ = 0.6f;
    float bounciness_ = 0;
    std::int32_t worldSlot_ = -1;  // the world's record of this collider while registered
};

/// A box of `size` (full edge lengths).
class BoxCollider : public Collider {
  public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    Vec3 size() const { return size_; }
    void SetSize(Vec3 s);

  private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
  public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    float radius() const { return radius_; }
    void SetRadius(float r);

  private:
    float radius_ = 0.5f;
};

/// A capsule or cylinder along a local axis (`direction` 0 = X, 1 = Y, 2 = Z); `height` is the
/// whole length, end caps included.
class CapsuleCollider : public Collider {
  public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);

  protected:
    explicit CapsuleCollider(ColliderShape shape) : Collider(shape) {}

  private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

class CylinderCollider : public CapsuleCollider {
  public:
    CylinderCollider() : CapsuleCollider(ColliderShape::Cylinder) {}
};

/// A static triangle mesh (ground, buildings): vertices in the object's local space and
/// three indices per triangle. On a body it is refused with an error line.
class MeshCollider : public Collider {
  public:
    MeshCollider() : Collider(ColliderShape::Mesh) {}
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    void SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles);

  private:
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
};

/// A static height field: `columns` × `rows` heights (row-major, metres), `cellSize` apart,
/// the first sample at the object's origin, rows along +Z and columns along +X.
class HeightFieldCollider : public Collider {
  public:
    HeightFieldCollider() : Collider(ColliderShape::HeightField) {}
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    float cellSize() const { return cellSize_; }
    const std::vector<float>& heights() const { return heights_; }
    void SetHeights(int columns, int rows, float cellSize, std::vector<float> heights);

  private:
    int columns_ = 0;
    int rows_ = 0;
    float cellSize_ = 1;
    std::vector<float> heights_;
};

}  // namespace hr
