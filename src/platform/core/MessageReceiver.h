#pragma once
// Named operations of an object, for scene data that names "an operation to invoke on an
// object" (a message target). A scene builder lists the operations a receiver offers;
// SendMessage calls the one of that name on every receiver of the object.
#include <functional>
#include <map>
#include <string>

#include "platform/core/Component.h"

namespace hr {

class MessageReceiver : public Component {
  public:
    std::map<std::string, std::function<void()>> operations;
};

/// Invokes the operation `name` on every MessageReceiver of `target`. Returns false when none
/// offers it (which is not an error: the message is simply not received).
bool SendMessage(GameObject& target, const std::string& name);

}  // namespace hr
