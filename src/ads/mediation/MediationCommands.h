#pragma once
// Automation commands of the game-side ad requests, for scripts and QA.
#include "platform/automation/Commands.h"

/// "ad notice SECONDS game|real" starts an ad-loading notice that ends in an interstitial
/// request; "ad rewarded" asks MediationManager for a rewarded ad whose callback logs
/// "Reward callback ran"; the "mediation" dump part shows the manager's state.
void AddMediationCommands(hr::CommandRegistry& registry);
