#pragma once
// `haulroute --print-ad-config` and `--push-ad-config`: the ad service's configuration for
// integrators, without the game's screens.

namespace hr {

class Runtime;

enum class AdConfigAction { None, Print, Push };

/// Print: runs the ad service's start-up as the game does (reachability, fetch, apply) and
/// writes the upload JSON of the configuration then in force to standard output.
/// Push: uploads the configuration of the settings and writes the server's answer.
/// Returns the exit status: 1 (after a message on standard error) when the push failed.
int RunAdConfigTool(Runtime& runtime, AdConfigAction action);

}  // namespace hr
