/*
 * Looks up the focus record among the current runtime's services.
 */
#include "platform/ui/EventSystem.h"

#include "platform/core/Runtime.h"

namespace hr {

EventSystem& EventSystem::Get() {
    return Runtime::Get().Service<EventSystem>();
}

}  // namespace hr
