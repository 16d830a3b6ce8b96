/*
 * Gives tests a runtime that can be booted, driven and restarted against one temporary data
 * directory. The constructor attaches the capturing sink before the first Boot, so start-up
 * messages are captured too. Boot builds the runtime from the merged settings and points the log's
 * clock at it; Shutdown undoes both, and Boot and the destructor go through it. The methods that
 * drive frames or look up objects need a booted runtime.
 */
#include "support/TestRuntime.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/ui/Widgets.h"

namespace hrtest {

TempDir::TempDir(const std::filesystem::path& parent) {
    std::string pattern = (parent / "hrtest-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, which then holds the real
    // path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Without owner rights the directory could not be emptied. Errors go to ec because a
    // destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

hr::Settings TestSettings(const nlohmann::json& overlay) {
    hr::Settings s = hr::Settings::Load(std::string(HR_ASSETS_DIR) + "/settings.json", "");
    // The texts tests read are English whatever the machine's locale is.
    hr::Settings::Merge(s.Root(), {{"locale", {{"system", "C"}}}});
    hr::Settings::Merge(s.Root(), overlay);
    return s;
}

TestRuntime::TestRuntime(const nlohmann::json& settingsOverlay) {
    sink_ = std::make_unique<hr::ScopedLogSink>(&log_);
    Boot(settingsOverlay);
}

TestRuntime::~TestRuntime() {
    Shutdown();
}

void TestRuntime::Shutdown() {
    runtime_.reset();
    // Boot's clock captures a raw Runtime pointer, so it must not outlive the runtime.
    hr::Log::SetClock(nullptr);
}

void TestRuntime::Boot(const nlohmann::json& settingsOverlay) {
    Shutdown();
    hr::RuntimeOptions o;
    o.dataDir = data_.path();
    o.settings = TestSettings(settingsOverlay);
    runtime_ = std::make_unique<hr::Runtime>(std::move(o));
    hr::Runtime* rt = runtime_.get();
    hr::Log::SetClock([rt] { return rt->clock().realTime; });
}

bool TestRuntime::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    // The deadline is in virtual time. The last done() call counts a condition that the final
    // frame met.
    const double end = runtime_->clock().realTime + maxSeconds;
    while (runtime_->clock().realTime < end) {
        if (done()) return true;
        runtime_->Frame();
    }
    return done();
}

hr::GameObject& TestRuntime::Object(const std::string& path) {
    hr::GameObject* o = runtime_->FindObject(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

void TestRuntime::Click(const std::string& path) {
    hr::GameObject* o = runtime_->FindObject(path);
    // A failed ASSERT returns from Click only; the calling test runs on.
    ASSERT_NE(o, nullptr) << "no object " << path;
    hr::Button* b = o->GetComponent<hr::Button>();
    ASSERT_NE(b, nullptr) << path << " has no button";
    ASSERT_TRUE(b->Press()) << path << " cannot be pressed";
}

double TestRuntime::LogTime(const std::string& text) const {
    for (const auto& e : log_.Entries())
        if (e.text.find(text) != std::string::npos) return e.time;
    return -1;
}

}  // namespace hrtest
