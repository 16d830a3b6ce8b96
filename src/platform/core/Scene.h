#pragma once
// A scene: a named set of root objects made by a registered builder.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Services.h"

namespace hr {

class Scene : public ServiceOwner<Scene> {
  public:
    Scene(Runtime& runtime, std::string name, int buildIndex)
        : runtime_(runtime), name_(std::move(name)), buildIndex_(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    /// The index in the build list; -1 for the survivors' scene.
    int buildIndex() const { return buildIndex_; }
    /// Creates an active root object at the end of the root list.
    GameObject& CreateObject(std::string name);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    /// The object at `path` from a root ("Canvas/Panel/Btn"), or null.
    GameObject* FindByPath(std::string_view path) const;
    Runtime& runtime() const { return runtime_; }

    // Scene-scoped services (a physics world, a navigation mesh): Service<T>(), FindService<T>()
    // and SetService<T>() (Services.h), made from T::MakeDefault(Scene&), else T(Scene&), else
    // T(). They die with the scene, after the scene's objects.

  private:
    friend class GameObject;
    friend class Runtime;
    Runtime& runtime_;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace hr
