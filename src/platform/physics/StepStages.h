#pragma once
// The stages of a fixed step that the physics world and the vehicles run in, in this order:
// Physics (bodies step), Vehicles (wheel forces for the next step), Contacts (delivery).
#include <functional>

namespace hr {

class Runtime;

enum class StepStage { Physics, Vehicles, Contacts };

/// Runs `hook` in every fixed step at `stage`; hooks of one stage run in the order they were
/// added. The id removes it with RemoveStepHook.
int AddStepHook(Runtime& runtime, StepStage stage, std::function<void(double)> hook);
void RemoveStepHook(Runtime& runtime, int id);

}  // namespace hr
