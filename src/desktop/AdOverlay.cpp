/*
 * Draws the sandbox ads with ImGui draw lists and turns presses on them into calls on the sandbox
 * services. Draw rebuilds the list of pressable rectangles and banner slots from what the services
 * show at that moment, adding the full-screen ad last. Press then searches that list from the end,
 * so it answers for the picture drawn last and must follow a Draw. The covering flag is renewed in
 * the same pass and makes Press swallow presses that miss every button.
 */
#include "desktop/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/locale/Catalogue.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/sdk/sandbox/SandboxMediationSdk.h"
#include "platform/sdk/sandbox/SandboxMobileAds.h"

namespace hr::desktop {

namespace {

// Banner sizes are in density-independent points; the window shows them at a phone's
// density of one pixel a point at 720 pixels high, more on taller windows.
float PointScale(float height) {
    // A window 1080 high gives 1.5 pixels a point; one 480 high is held at 1, so banners do not
    // shrink below their point size.
    return std::max(1.0f, height / 720.0f);
}

// `fx` and `fy` are shares of the free space, not of the screen: a 320 wide box on a 1280 wide
// screen lands at x = 480 for 0.5 and at 960, flush with the right edge, for 1.
UiRect Place(float w, float h, float width, float height, float fx, float fy) {
    return {(width - w) * fx, (height - h) * fy, w, h};
}

UiRect MobileAdsRect(const mobileads::SandboxBannerState& b, float width, float height) {
    const float s = PointScale(height);
    // An adaptive banner takes the full screen width, while its height is still scaled from
    // points.
    const float w = b.size.adaptive ? width : b.size.width * s;
    const float h = b.size.height * s;
    switch (b.position) {
        case mobileads::AdPosition::Top:
            return Place(w, h, width, height, 0.5f, 0);
        case mobileads::AdPosition::Bottom:
            return Place(w, h, width, height, 0.5f, 1);
        case mobileads::AdPosition::TopLeft:
            return Place(w, h, width, height, 0, 0);
        case mobileads::AdPosition::TopRight:
            return Place(w, h, width, height, 1, 0);
        case mobileads::AdPosition::BottomLeft:
            return Place(w, h, width, height, 0, 1);
        case mobileads::AdPosition::BottomRight:
            return Place(w, h, width, height, 1, 1);
        case mobileads::AdPosition::Center:
            break;
    }
    // Center leaves the switch and ends here, as would a value outside the enum.
    return Place(w, h, width, height, 0.5f, 0.5f);
}

UiRect ViewRect(MediationFormat format, AdViewPosition position, float width, float height) {
    const float s = PointScale(height);
    const bool mrec = format == MediationFormat::MRec;
    const float w = (mrec ? 300 : 320) * s, h = (mrec ? 250 : 50) * s;
    // The position's integer value indexes both tables, so their order has to follow the enum's.
    const int i = static_cast<int>(position);
    // TopLeft .. BottomRight in rows of three, the middle row Centered, CenterLeft, CenterRight.
    static const float fx[] = {0, 0.5f, 1, 0.5f, 0, 1, 0, 0.5f, 1};
    static const float fy[] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1};
    return Place(w, h, width, height, fx[i], fy[i]);
}

void DrawBanner(const Painter& p, const UiRect& r, const std::string& label, Color background) {
    const ImVec2 min{r.x, r.y}, max{r.x + r.width, r.y + r.height};
    // A fully transparent background asks for the default near-white one; Draw passes
    // Color::Clear() for that purpose.
    const Color bg = background.a > 0 ? background : Color{0.98f, 0.98f, 0.98f, 1};
    p.list->AddRectFilled(min, max, Pack(bg));
    p.list->AddRect(min, max, Pack(Color{0.6f, 0.6f, 0.6f, 1}), 0, 0, 1.5f);
    // The badge is as wide as its word: "Ad" is short, "Реклама" is not.
    const std::string badge = Tr("ads.badge");
    // Without a bold font the measured width counts as 0, and the badge falls back to its minimum
    // of 22 pixels.
    const float badgeWidth =
        std::max(22.0f, (p.bold ? p.bold->CalcTextSizeA(11, 1e9f, 0, badge.c_str()).x : 0) + 8);
    p.list->AddRectFilled(min, {min.x + badgeWidth, min.y + 14},
                          Pack(Color{0.95f, 0.75f, 0.1f, 1}));
    p.Text(badge, min, {min.x + badgeWidth, min.y + 14}, 11, Color::Black(), TextAlignment::Center,
           true);
    // A banner's height sets the label's size; an MREC's width does, so it reads on one line.
    p.Text(label, {min.x + badgeWidth + 4, min.y}, {max.x - 6, max.y},
           std::min(r.height * 0.36f, r.width * 0.07f), Color{0.15f, 0.2f, 0.3f, 1},
           TextAlignment::Center, true);
}

}  // namespace

std::string AdOverlay::ViewLabel(int width, int height, bool mediated) {
    // Sizes are compared in points, before any scaling, so window size does not affect the label.
    if (width == 300 && height == 250) return Tr("ads.sandboxMrec");
    return Tr(mediated ? "ads.sandboxMediatedBanner" : "ads.sandboxBanner");
}

void AdOverlay::Draw(Runtime& runtime, const Painter& painter, float width, float height) {
    // Both lists are emptied on each draw, so a banner that has gone can no longer take a press.
    hits_.clear();
    slots_.clear();
    if (const auto* ads = mobileads::SandboxMobileAds::Current())
        for (const mobileads::SandboxBannerState& b : ads->Banners())
            if (b.loaded && b.visible) {
                const UiRect r = MobileAdsRect(b, width, height);
                DrawBanner(painter, r, ViewLabel(b.size.width, b.size.height, false),
                           Color::Clear());
                // These banners get a slot but no entry in `hits_`, so a press on one is not taken
                // by the overlay.
                slots_.push_back(r);
            }
    // The cast gives null when the mediation service is absent or is not the sandbox one, and then
    // no views are drawn.
    if (const auto* sdk =
            dynamic_cast<const SandboxMediationSdk*>(runtime.FindService<MediationSdk>()))
        for (const auto& [format, view] : sdk->ShownViews()) {
            const UiRect r = ViewRect(format, view.position, width, height);
            const bool mrec = format == MediationFormat::MRec;
            DrawBanner(painter, r, mrec ? ViewLabel(300, 250, true) : ViewLabel(320, 50, true),
                       view.background);
            hits_.push_back({r, mrec ? Action::ClickMRec : Action::ClickBanner});
            slots_.push_back(r);
        }
    // Drawn last, so it paints over the banners and its buttons come after theirs in `hits_`.
    DrawFullScreen(runtime, painter, width, height);
}

void AdOverlay::DrawFullScreen(Runtime& runtime, const Painter& p, float width, float height) {
    const SandboxAdScreen* screen = runtime.FindService<SandboxAdScreen>();
    // Set before the early return, so the flag also drops back to false on the first draw after
    // the ad ends.
    covering_ = screen && screen->Covering() != SandboxAdKind::None;
    if (!covering_) return;
    const SandboxAdKind kind = screen->Covering();
    const double left = std::max(0.0, screen->Length() - screen->ShownFor());
    // Rounded up, so 4.2 seconds left reads 5 and 0 appears only once the time has run out.
    const int seconds = static_cast<int>(std::ceil(left));
    ImDrawList* l = p.list;
    // Unlike PointScale this has no lower limit: at 360 pixels high everything is drawn at half
    // size and still fits.
    const float u = height / 720.0f;
    l->AddRectFilledMultiColor({0, 0}, {width, height}, Pack(Color{0.1f, 0.14f, 0.3f, 1}),
                               Pack(Color{0.3f, 0.1f, 0.35f, 1}),
                               Pack(Color{0.05f, 0.05f, 0.1f, 1}),
                               Pack(Color{0.05f, 0.08f, 0.15f, 1}));
    const char* title = kind == SandboxAdKind::Rewarded  ? "ads.rewardedTitle"
                        : kind == SandboxAdKind::AppOpen ? "ads.appOpenTitle"
                                                         : "ads.sponsoredTitle";
    p.Text(Tr(title), {0, height * 0.16f}, {width, height * 0.28f}, 54 * u, Color::White(),
           TextAlignment::Center, true);
    p.Text(Tr("ads.sandboxBy", {{"network", screen->CoveringNetwork()}}), {0, height * 0.3f},
           {width, height * 0.38f}, 28 * u, Color{0.8f, 0.85f, 1, 1}, TextAlignment::Center, false);
    // The advertised game's card with its install button (pressing it is a click on the ad).
    const UiRect install{width * 0.5f - 170 * u, height * 0.58f, 340 * u, 90 * u};
    p.ButtonFace({install.x, install.y}, {install.x + install.width, install.y + install.height},
                 Color{0.2f, 0.7f, 0.3f, 1}, false, false, true);
    p.Text(Tr("ads.install"), {install.x, install.y},
           {install.x + install.width, install.y + install.height}, 40 * u, Color::White(),
           TextAlignment::Center, true);
    hits_.push_back({install, Action::Click});

    // The countdown: a rewarded ad pays once it has run; the others may be closed then.
    const std::string count =
        Tr(kind == SandboxAdKind::Rewarded ? "ads.rewardIn" : "ads.endsIn", {{"seconds", seconds}});
    p.Text(count, {0, height * 0.44f}, {width, height * 0.52f}, 34 * u, Color{1, 0.85f, 0.3f, 1},
           TextAlignment::Center, true);
    // The share of time left; an ad with no length counts as finished instead of dividing by zero.
    const float t = static_cast<float>(screen->Length() > 0 ? left / screen->Length() : 0);
    l->AddRectFilled({width * 0.3f, height * 0.53f}, {width * 0.7f, height * 0.545f},
                     Pack(Color{1, 1, 1, 0.2f}), 4);
    // The bar fills as time passes: with 5 of 20 seconds left, `t` is 0.25 and the right end
    // stands at 0.3 + 0.4 * 0.75 = 0.6 of the width.
    l->AddRectFilled({width * 0.3f, height * 0.53f},
                     {width * (0.3f + 0.4f * (1 - t)), height * 0.545f},
                     Pack(Color{1, 0.85f, 0.3f, 1}), 4);
    const float s = 64 * u;
    const UiRect close{width - s - 24 * u, 24 * u, s, s};
    l->AddCircleFilled({close.x + s / 2, close.y + s / 2}, s / 2, Pack(Color{0, 0, 0, 0.6f}), 32);
    l->AddCircle({close.x + s / 2, close.y + s / 2}, s / 2, Pack(Color::White()), 32, 2);
    p.Text("\xC3\x97", {close.x, close.y}, {close.x + s, close.y + s}, s * 0.8f, Color::White(),
           TextAlignment::Center, true);
    hits_.push_back({close, Action::Close});
}

bool AdOverlay::Press(Runtime& runtime, float x, float y) {
    // Searched from the end because later entries were drawn on top; the first match wins.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        if (!it->rect.Contains(x, y)) continue;
        // Services are looked up anew at each press, since the rectangles date from the last draw
        // and a service may be gone by now.
        SandboxAdScreen* screen = runtime.FindService<SandboxAdScreen>();
        auto* sdk = dynamic_cast<SandboxMediationSdk*>(runtime.FindService<MediationSdk>());
        switch (it->action) {
            case Action::Close:
                if (screen) screen->Close();
                break;
            case Action::Click:
                if (screen) screen->Click();
                break;
            case Action::ClickBanner:
                if (sdk) sdk->ClickView(MediationFormat::Banner);
                break;
            case Action::ClickMRec:
                if (sdk) sdk->ClickView(MediationFormat::MRec);
                break;
        }
        // The press counts as taken even if no service was there to receive it, so it does not
        // fall through to the menus.
        return true;
    }
    // A press beside the buttons is still kept from the game while a full-screen ad covers it.
    return covering_;
}

}  // namespace hr::desktop
