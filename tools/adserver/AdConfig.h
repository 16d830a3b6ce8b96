#pragma once
// The two JSON forms of an application's ad configuration that the ad-configuration server
// speaks: the upload (the game's own record field names, pushed by the integrator's build) and
// the fetch answer (snake-case keys, read by the game at start-up), and the checks on outside
// input that decide what may reach the store.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace hr::adserver {

using OrderedJson = nlohmann::ordered_json;

/// An upload after checking: on success `record` holds the known fields only, in the game's
/// field order, with enumeration names in their exact spelling.
struct CheckedUpload {
    bool ok = false;
    std::string error;     ///< why it was refused (names fields, never quotes their values)
    std::string bundleId;  ///< a valid bundle id (IsValidBundleId)
    std::string platform;  ///< "Google" or "Apple"
    OrderedJson record;
};

/// Checks an upload text: JSON, an object, a valid `bundleIdentifier` and `platform`, and every
/// other known field of the right type (texts may be null; unknown keys are ignored).
CheckedUpload CheckUpload(std::string_view text);

/// The fetch answer that gives the game the configuration of a checked upload record: the
/// hide-ads switch (for every version), the show mechanism, the app-open network and option,
/// the placements as scenes and the identifiers of the five networks.
OrderedJson FetchAnswer(const OrderedJson& record);

/// A bundle id the store accepts: 1 to 200 of A-Z a-z 0-9 . _ -, starting with a letter or digit
/// (so it can never name a directory or climb out of the store).
bool IsValidBundleId(std::string_view id);
/// The Platform member name matching `text` ignoring case ("Google" or "Apple"), or "".
std::string CanonicalPlatform(std::string_view text);

}  // namespace hr::adserver
