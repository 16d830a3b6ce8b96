#pragma once
// A tiny world for physics tests: a runtime on the virtual clock, flat ground, helpers that
// place bodies, and a recorder of contact notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestRuntime.h"

namespace hrtest {

/// Writes every contact notice of its object as "<object> <kind> <other object>".
class ContactLog : public hr::Component {
  public:
    explicit ContactLog(std::vector<std::string>& out) : out_(out) {}
    std::function<void(hr::Collider&)> onTriggerEnter;
    std::function<void(hr::Collision&)> onCollisionEnter;

  public:
    void OnTriggerEnter(hr::Collider& other) override {
        Note("trigger-enter", other);
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerExit(hr::Collider& other) override { Note("trigger-exit", other); }
    void OnCollisionEnter(hr::Collision& c) override {
        Note("collision-enter", *c.collider);
        if (onCollisionEnter) onCollisionEnter(c);
    }
    void OnCollisionExit(hr::Collision& c) override { Note("collision-exit", *c.collider); }

  private:
    void Note(const char* kind, hr::Collider& other) {
        out_.push_back(gameObject().name() + " " + kind + " " + other.gameObject().name());
    }
    std::vector<std::string>& out_;
};

class PhysicsTest : public ::testing::Test {
  public:
    TestRuntime t;
    std::vector<std::string> contacts;

    hr::Runtime& rt() { return t.rt(); }
    hr::PhysicsWorld& world() { return rt().Service<hr::PhysicsWorld>(); }
    /// Runs whole frames for `seconds` of game time.
    void Simulate(double seconds) { t.RunSeconds(seconds); }

    /// A static slab whose top face is at y = 0.
    hr::GameObject& Ground(float size = 400) {
        hr::GameObject& g = rt().CreateObject("Ground");
        g.transform.SetPosition({0, -0.5f, 0});
        g.AddComponent<hr::BoxCollider>().SetSize({size, 1, size});
        return g;
    }
    hr::GameObject& Box(const std::string& name, hr::Vec3 at, hr::Vec3 size = {1, 1, 1},
                        float mass = 1) {
        hr::GameObject& o = rt().CreateObject(name);
        o.transform.SetPosition(at);
        o.AddComponent<hr::BoxCollider>().SetSize(size);
        o.AddComponent<hr::Rigidbody>().SetMass(mass);
        return o;
    }
    hr::GameObject& TriggerBox(const std::string& name, hr::Vec3 at, hr::Vec3 size) {
        hr::GameObject& o = rt().CreateObject(name);
        o.transform.SetPosition(at);
        auto& c = o.AddComponent<hr::BoxCollider>();
        c.SetSize(size);
        c.SetTrigger(true);
        return o;
    }
    ContactLog& Listen(hr::GameObject& o) { return o.AddComponent<ContactLog>(contacts); }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(contacts.begin(), contacts.end(), line));
    }
};

}  // namespace hrtest
