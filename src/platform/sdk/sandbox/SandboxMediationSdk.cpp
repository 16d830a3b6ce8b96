/*
 * Simulates an ad mediation SDK from settings, so that a game can load, show and click ads and
 * hear the matching events without a network. Full-screen ads and banner or MREC views are kept in
 * two maps keyed by format and ad unit, while scripted outcomes and the last failure are kept per
 * format. A load is decided when it is requested and reported after the configured delay through
 * timer_; most other events are posted to the runtime. The game calls InitializeSdk first, waits
 * for its event, then loads a full-screen ad, and shows it once ready. A view loads by itself as
 * soon as it is created.
 */
#include "platform/sdk/sandbox/SandboxMediationSdk.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"

namespace hr {

namespace {

// The texts are the setting keys under "sandbox.mediation", listed in the order of the enum's
// values, so a new format needs its entry at the matching place. They are string literals, which
// is why data() can serve as a null-terminated string.
const char* SettingsName(MediationFormat format) {
    static constexpr std::array<std::string_view, kMediationFormatCount> keys{
        "banner", "interstitial", "rewarded", "appOpen", "mrec"};
    return EnumText(keys, format, "").data();
}

// Banner and MREC fall to None because they are drawn as views and do not pass through Show, the
// one caller.
SandboxAdKind ScreenKind(MediationFormat format) {
    switch (format) {
        case MediationFormat::Interstitial:
            return SandboxAdKind::Interstitial;
        case MediationFormat::Rewarded:
            return SandboxAdKind::Rewarded;
        case MediationFormat::AppOpen:
            return SandboxAdKind::AppOpen;
        default:
            return SandboxAdKind::None;
    }
}

std::string Prefix(MediationFormat format) {
    return std::string("[sandbox] mediation ") + MediationFormatLabel(format) + " ";
}

}  // namespace

SandboxMediationSdk::SandboxMediationSdk(Runtime& runtime) : runtime_(runtime), timer_(runtime) {}

// An empty id counts as a placeholder too. The two tests may share the underscore, so "ENTER_HERE"
// matches as well as "ENTER_BANNER_ID_HERE".
bool SandboxMediationSdk::IsPlaceholderAdUnit(const std::string& adUnitId) {
    return adUnitId.empty() || (adUnitId.starts_with("ENTER_") && adUnitId.ends_with("_HERE"));
}

// Returns a reference, so the fallback has to be a static object that outlives the call. A missing
// or non-object "mediation" or format entry gives the empty object, and callers then find no key
// and use their own defaults.
const nlohmann::json& SandboxMediationSdk::FormatSettings(MediationFormat format) const {
    static const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json& s = runtime_.settings().Section("sandbox");
    const auto m = s.find("mediation");
    if (m == s.end() || !m->is_object()) return empty;
    const auto f = m->find(SettingsName(format));
    return f != m->end() && f->is_object() ? *f : empty;
}

// Negative delays become 0 and a missing or non-numeric one becomes 1 second.
double SandboxMediationSdk::LoadSeconds(MediationFormat format) const {
    const auto it = FormatSettings(format).find("loadSeconds");
    // The iterator of one FormatSettings call is compared with the end of another, so both calls
    // must yield the same object.
    return it != FormatSettings(format).end() && it->is_number() ? std::max(0.0, it->get<double>())
                                                                 : 1.0;
}

// Built from the settings each time it is asked for. A value of the wrong type is treated as
// absent: the network becomes "Sandbox", while placement and revenue keep the defaults of
// MediationAdInfo.
MediationAdInfo SandboxMediationSdk::AdInfo(MediationFormat format,
                                            const std::string& adUnitId) const {
    const nlohmann::json& s = FormatSettings(format);
    MediationAdInfo info;
    info.adUnitIdentifier = adUnitId;
    info.adFormat = MediationFormatLabel(format);
    const auto network = s.find("network");
    info.networkName =
        network != s.end() && network->is_string() ? network->get<std::string>() : "Sandbox";
    const auto placement = s.find("placement");
    if (placement != s.end() && placement->is_string()) info.placement = *placement;
    const auto revenue = s.find("revenue");
    if (revenue != s.end() && revenue->is_number()) info.revenue = revenue->get<double>();
    return info;
}

// Call this once per load, because it uses up an entry of "outcomes". With outcomes ["fail",
// "fill"] and fill false, the first load fails, the second fills, and the third and later ones
// fail by the fill setting. `error` is written only when the result is false.
bool SandboxMediationSdk::NextLoadFills(MediationFormat format, const std::string& adUnitId,
                                        MediationErrorInfo& error) {
    // Placeholders are refused before the script is read, so they do not move the format's
    // position in "outcomes".
    if (IsPlaceholderAdUnit(adUnitId)) {
        error = {MediationErrorCode::InvalidAdUnitId, "the ad unit is a placeholder"};
        return false;
    }
    const nlohmann::json& s = FormatSettings(format);
    const auto fillSetting = s.find("fill");
    bool fills = fillSetting == s.end() || !fillSetting->is_boolean() || fillSetting->get<bool>();
    // The position is shared by the ad units of a format: two interstitial units draw from the
    // same list in the order of their loads.
    FormatState& state = formats_[static_cast<int>(format)];
    const auto outcomes = s.find("outcomes");
    if (outcomes != s.end() && outcomes->is_array() && state.nextOutcome < outcomes->size()) {
        // The index moves on even for an unknown text, so a bad entry affects one load only. After
        // the increment it is also the entry's position counted from 1, which the log below
        // prints.
        const nlohmann::json& o = (*outcomes)[state.nextOutcome++];
        if (o == "fill")
            fills = true;
        else if (o == "fail")
            fills = false;
        else
            Log::Error(Prefix(format) + "outcome " + std::to_string(state.nextOutcome) +
                       " is neither \"fill\" nor \"fail\"; the fill setting decides");
    }
    if (fills) return true;
    // The configured code applies to scripted failures and to "fill": false alike; without an
    // integer here the failure is NoFill.
    const auto code = s.find("errorCode");
    error.code = code != s.end() && code->is_number_integer()
                     ? static_cast<MediationErrorCode>(code->get<int>())
                     : MediationErrorCode::NoFill;
    error.message = "no ad to show";
    return false;
}

// --- start-up -------------------------------------------------------------------------------

void SandboxMediationSdk::InitializeSdk() {
    // Repeated calls do nothing, whether the start is still pending or done, so the event is
    // raised once.
    if (initializing_ || initialized_) return;
    initializing_ = true;
    Log::Info("[sandbox] mediation SDK initialising");
    timer_.After(runtime_.settings().Get("sandbox.mediation.initSeconds", 1.0), [this] {
        // Set before the event, so that a handler which loads an ad at once is not turned away
        // with SdkNotInitialized.
        initialized_ = true;
        OnSdkInitializedEvent.Invoke(MediationSdkConfiguration{});
    });
}

// --- full-screen formats --------------------------------------------------------------------

void SandboxMediationSdk::Load(MediationFormat format, const std::string& adUnitId) {
    // Creates the slot on first use. From there a slot goes from idle to loading, then to ready or
    // back to idle, and Show returns a ready slot to idle.
    FullScreen& slot = fullScreen_[{format, adUnitId}];
    // A second request during a load is dropped without an event of its own; the caller hears the
    // result of the first.
    if (slot.loading) return;
    // An ad that is already waiting is announced again, with no delay and without using up an
    // outcome.
    if (slot.ready) {
        runtime_.Post([this, format, adUnitId] {
            Events(format).OnAdLoadedEvent.Invoke(adUnitId, AdInfo(format, adUnitId));
        });
        return;
    }
    FormatState& state = formats_[static_cast<int>(format)];
    std::string line = Prefix(format) + "load requested";
    // A negative time means that this format has not failed yet. The time is kept per format, so
    // the gap may refer to a failure of another ad unit.
    if (state.lastFailureGameTime >= 0) {
        char gap[64];
        std::snprintf(gap, sizeof gap, " %.0f s after its last failure",
                      Time::GameTime() - state.lastFailureGameTime);
        line += gap;
    }
    Log::Info(line);
    slot.loading = true;
    MediationErrorInfo error;
    // The order of the operands matters: a load before start-up is over must not use up a scripted
    // outcome. The result is fixed here, so a load requested too early still fails if the SDK
    // becomes ready during the delay.
    bool fills = initialized_ && NextLoadFills(format, adUnitId, error);
    if (!initialized_) error = {MediationErrorCode::SdkNotInitialized, "the SDK is not ready"};
    timer_.After(LoadSeconds(format), [this, format, adUnitId, fills, error] {
        // The slot is looked up again by key, as the callback runs after this call has returned.
        FullScreen& s = fullScreen_[{format, adUnitId}];
        // The flags are updated before the events, so a handler can show the ad or start another
        // load straight away.
        s.loading = false;
        if (fills) {
            s.ready = true;
            Events(format).OnAdLoadedEvent.Invoke(adUnitId, AdInfo(format, adUnitId));
        } else {
            formats_[static_cast<int>(format)].lastFailureGameTime = Time::GameTime();
            Events(format).OnAdLoadFailedEvent.Invoke(adUnitId, error);
        }
    });
}

// Uses find rather than operator[], so asking about an unknown ad unit adds no slot.
bool SandboxMediationSdk::IsReady(MediationFormat format, const std::string& adUnitId) const {
    const auto it = fullScreen_.find({format, adUnitId});
    return it != fullScreen_.end() && it->second.ready;
}

// Each accepted show uses up the loaded ad, and a new Load is needed before the next one. Refusals
// are logged at once but reported through a posted event.
void SandboxMediationSdk::Show(MediationFormat format, const std::string& adUnitId) {
    // Taken once, so that the display, revenue, reward, click and close events of one show carry
    // the same network, placement and revenue.
    const MediationAdInfo info = AdInfo(format, adUnitId);
    auto displayFailed = [this, format, adUnitId, info](MediationErrorCode code) {
        Log::Info(Prefix(format) + "cannot be shown: " + MediationErrorCodeName(code));
        runtime_.Post([this, format, adUnitId, info, code] {
            Events(format).OnAdDisplayFailedEvent.Invoke(
                adUnitId, MediationErrorInfo{code, "the ad cannot be shown"}, info);
        });
    };
    const auto it = fullScreen_.find({format, adUnitId});
    if (it == fullScreen_.end() || !it->second.ready) {
        displayFailed(MediationErrorCode::FullscreenAdNotReady);
        return;
    }
    SandboxAdCallbacks callbacks;
    // Only rewarded ads get a reward callback; the other formats leave it unset.
    if (format == MediationFormat::Rewarded)
        callbacks.onReward = [this, format, adUnitId, info] {
            Events(format).OnAdReceivedRewardEvent.Invoke(adUnitId, MediationReward{"reward", 1},
                                                          info);
        };
    callbacks.onClosed = [this, format, adUnitId, info] {
        Events(format).OnAdHiddenEvent.Invoke(adUnitId, info);
    };
    callbacks.onClicked = [this, format, adUnitId, info] {
        Events(format).OnAdClickedEvent.Invoke(adUnitId, info);
    };
    // The screen can refuse because another ad covers it. The slot is still ready at this point,
    // so the loaded ad is kept and can be shown later.
    if (!SandboxAdScreen::Get().Show(ScreenKind(format), info.networkName, std::move(callbacks))) {
        displayFailed(MediationErrorCode::FullscreenAdAlreadyShowing);
        return;
    }
    it->second.ready = false;
    // The game hears of the impression once it runs again, before the reward and the close.
    runtime_.Post([this, format, adUnitId, info] {
        Events(format).OnAdDisplayedEvent.Invoke(adUnitId, info);
        Events(format).OnAdRevenuePaidEvent.Invoke(adUnitId, info);
    });
}

void SandboxMediationSdk::LoadInterstitial(const std::string& adUnitId) {
    Load(MediationFormat::Interstitial, adUnitId);
}
bool SandboxMediationSdk::IsInterstitialReady(const std::string& adUnitId) const {
    return IsReady(MediationFormat::Interstitial, adUnitId);
}
void SandboxMediationSdk::ShowInterstitial(const std::string& adUnitId) {
    Show(MediationFormat::Interstitial, adUnitId);
}
void SandboxMediationSdk::LoadRewardedAd(const std::string& adUnitId) {
    Load(MediationFormat::Rewarded, adUnitId);
}
bool SandboxMediationSdk::IsRewardedAdReady(const std::string& adUnitId) const {
    return IsReady(MediationFormat::Rewarded, adUnitId);
}
void SandboxMediationSdk::ShowRewardedAd(const std::string& adUnitId) {
    Show(MediationFormat::Rewarded, adUnitId);
}
void SandboxMediationSdk::LoadAppOpenAd(const std::string& adUnitId) {
    Load(MediationFormat::AppOpen, adUnitId);
}
bool SandboxMediationSdk::IsAppOpenAdReady(const std::string& adUnitId) const {
    return IsReady(MediationFormat::AppOpen, adUnitId);
}
void SandboxMediationSdk::ShowAppOpenAd(const std::string& adUnitId) {
    Show(MediationFormat::AppOpen, adUnitId);
}

// --- banner and MREC views ------------------------------------------------------------------

void SandboxMediationSdk::CreateView(MediationFormat format, const std::string& adUnitId,
                                     AdViewPosition position) {
    // Creating a view again for the same ad unit replaces it: visibility, fill and background go
    // back to their defaults, and a new load starts.
    View& v = views_[{format, adUnitId}];
    v = View{};
    v.position = position;
    // The counter is shared by all views and does not go back, so a recreated view differs from
    // the one it replaces. If a view with generation 1 is destroyed and created again as 2, the
    // pending load of 1 no longer matches and is ignored.
    v.generation = ++nextGeneration_;
    Log::Info(Prefix(format) + "view created at " + EnumName(position));
    LoadView(format, adUnitId);
}

void SandboxMediationSdk::LoadView(MediationFormat format, const std::string& adUnitId) {
    // The view must already exist, since operator[] would otherwise add one; CreateView makes it
    // just before.
    const int generation = views_[{format, adUnitId}].generation;
    MediationErrorInfo error;
    const bool fills = NextLoadFills(format, adUnitId, error);
    timer_.After(LoadSeconds(format), [this, format, adUnitId, generation, fills, error] {
        const auto it = views_.find({format, adUnitId});
        if (it == views_.end() || it->second.generation != generation) return;  // destroyed
        if (!fills) {
            Events(format).OnAdLoadFailedEvent.Invoke(adUnitId, error);
            return;
        }
        it->second.filled = true;
        // Copied before the loaded event, because a handler may destroy the view and so invalidate
        // the iterator. The impression therefore depends on whether the view was visible when the
        // fill arrived, not on what the handler did.
        const bool visible = it->second.visible;
        const MediationAdInfo info = AdInfo(format, adUnitId);
        Events(format).OnAdLoadedEvent.Invoke(adUnitId, info);
        if (visible) Events(format).OnAdRevenuePaidEvent.Invoke(adUnitId, info);
    });
}

void SandboxMediationSdk::SetViewVisible(MediationFormat format, const std::string& adUnitId,
                                         bool visible) {
    const auto it = views_.find({format, adUnitId});
    if (it == views_.end()) {
        Log::Info(Prefix(format) + "has no view to " + (visible ? "show" : "hide"));
        return;
    }
    // Only a change from hidden to visible counts as an appearance. Showing a visible view pays
    // nothing, while hiding and showing a filled one pays again. A view shown before its fill is
    // paid for by LoadView when the ad arrives.
    const bool appears = visible && !it->second.visible;
    it->second.visible = visible;
    if (appears && it->second.filled)
        runtime_.Post([this, format, adUnitId] {
            Events(format).OnAdRevenuePaidEvent.Invoke(adUnitId, AdInfo(format, adUnitId));
        });
}

// A load still under way needs no cancelling, as its callback finds no view and returns.
// Destroying an unknown view is silently accepted.
void SandboxMediationSdk::DestroyView(MediationFormat format, const std::string& adUnitId) {
    if (views_.erase({format, adUnitId}) > 0) Log::Info(Prefix(format) + "view destroyed");
}

// Returns copies, so the caller may keep the list while views are changed or destroyed.
std::vector<std::pair<MediationFormat, SandboxMediationSdk::View>> SandboxMediationSdk::ShownViews()
    const {
    std::vector<std::pair<MediationFormat, View>> out;
    for (const auto& [key, view] : views_)
        if (view.visible && view.filled) out.emplace_back(key.first, view);
    return out;
}

// The pointer stays valid until that view is destroyed, as map nodes do not move; creating the
// view again overwrites the same object.
const SandboxMediationSdk::View* SandboxMediationSdk::FindView(MediationFormat format,
                                                               const std::string& adUnitId) const {
    const auto it = views_.find({format, adUnitId});
    return it == views_.end() ? nullptr : &it->second;
}

// With several views of the format on show, the one whose ad unit id sorts first is pressed,
// following the map's order.
bool SandboxMediationSdk::ClickView(MediationFormat format) {
    for (const auto& [key, view] : views_) {
        if (key.first != format || !view.visible || !view.filled) continue;
        // The posted call runs after the loop and perhaps after the view is gone, so it needs its
        // own copy of the id.
        const std::string adUnitId = key.second;
        runtime_.Post([this, format, adUnitId] {
            Events(format).OnAdClickedEvent.Invoke(adUnitId, AdInfo(format, adUnitId));
        });
        return true;
    }
    return false;
}

void SandboxMediationSdk::CreateBanner(const std::string& adUnitId, AdViewPosition position) {
    CreateView(MediationFormat::Banner, adUnitId, position);
}
// Needs an existing banner and is ignored without one. Creating the banner again clears the
// colour, so it has to be set after CreateBanner.
void SandboxMediationSdk::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
    const auto it = views_.find({MediationFormat::Banner, adUnitId});
    if (it != views_.end()) it->second.background = color;
}
void SandboxMediationSdk::ShowBanner(const std::string& adUnitId) {
    SetViewVisible(MediationFormat::Banner, adUnitId, true);
}
void SandboxMediationSdk::HideBanner(const std::string& adUnitId) {
    SetViewVisible(MediationFormat::Banner, adUnitId, false);
}
void SandboxMediationSdk::DestroyBanner(const std::string& adUnitId) {
    DestroyView(MediationFormat::Banner, adUnitId);
}
void SandboxMediationSdk::CreateMRec(const std::string& adUnitId, AdViewPosition position) {
    CreateView(MediationFormat::MRec, adUnitId, position);
}
void SandboxMediationSdk::ShowMRec(const std::string& adUnitId) {
    SetViewVisible(MediationFormat::MRec, adUnitId, true);
}
void SandboxMediationSdk::HideMRec(const std::string& adUnitId) {
    SetViewVisible(MediationFormat::MRec, adUnitId, false);
}
void SandboxMediationSdk::DestroyMRec(const std::string& adUnitId) {
    DestroyView(MediationFormat::MRec, adUnitId);
}

}  // namespace hr
