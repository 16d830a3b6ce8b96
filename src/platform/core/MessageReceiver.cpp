/*
 * Runs the operations registered under a name on an object's enabled receivers.
 */
#include "platform/core/MessageReceiver.h"

#include <vector>

namespace hr {

bool SendMessage(GameObject& target, const std::string& name) {
    // Copied out first, so an operation may change components or operations without disturbing the
    // loop.
    std::vector<std::function<void()>> calls;
    for (const auto& c : target.components())
        if (auto* r = dynamic_cast<MessageReceiver*>(c.get()); r && r->enabled()) {
            auto it = r->operations.find(name);
            if (it != r->operations.end() && it->second) calls.push_back(it->second);
        }
    for (const auto& call : calls)
        call();
    return !calls.empty();
}

}  // namespace hr
