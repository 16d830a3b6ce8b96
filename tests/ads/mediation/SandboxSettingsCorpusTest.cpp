// The mediation manager over sandbox settings of any shape.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ads/mediation/MediationFixture.h"
#include "platform/core/Json.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "support/JsonInputs.h"

namespace {

using nlohmann::json;

class SandboxSettingsCorpus : public hrtest::MediationFixture {};

// Whatever JSON sits where the sandbox reads its mediation settings, the game goes on.
TEST_F(SandboxSettingsCorpus, AnyShapeFromTheParsingCorpus) {
    int tried = 0;
    for (const hrtest::CorpusFile& f : hrtest::JsonInputs()) {
        const std::string& name = f.name;
        // What a settings file can hold: the reader of settings refuses what this refuses.
        const std::optional<json> parsed = hr::TryParseJson(f.text);
        if (!parsed) {
            EXPECT_FALSE(name.starts_with("y_")) << name;
            continue;
        }
        const json& value = *parsed;
        SCOPED_TRACE(name);
        Boot({{"sandbox",
               {{"mediation",
                 {{"interstitial", value},
                  {"rewarded", {{"outcomes", value}, {"network", value}, {"revenue", value}}}}}}}});
        RunUntilFormatsLoaded();
        M().ShowInterstitial();
        M().ShowRewardedAd([] {});
        t->RunFrames(2);
        if (Covering() != hr::SandboxAdKind::None) CloseAd();
        EXPECT_FALSE(t->log().Contains("Exception")) << name;
        ++tried;
    }
    hrtest::ExpectCorpusCovered(tried, 90);
}

}  // namespace
