#pragma once
// Raises one event each time its object is enabled and another each time it is disabled.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class EnableDisableEventHandler : public hr::Component {
  public:
    hr::Event<> onEnable;
    hr::Event<> onDisable;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};
