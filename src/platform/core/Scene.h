#pragma once
// A scene: a named set of root objects made by a registered builder.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Services.h"

namespace hr {

class Scene {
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

    /// The scene-scoped service of type T (a physics world, a navigation mesh), made on first
    /// use from its default (T::MakeDefault(Scene&), else T(Scene&), else T()). It dies with
    /// the scene, after the scene's objects.
    template <class T>
    T& Service() {
        return services_.Get<T>(*this);
    }
    template <class T>
    T* FindService() const {
        return services_.Find<T>();
    }

  private:
    friend class GameObject;
    friend class Runtime;
    ServiceTable services_;  // declared first, so it dies after the roots
    Runtime& runtime_;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace hr
