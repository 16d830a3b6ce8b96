/*
 * Derives the current date from a start day, the seconds already gone in it, the runtime's real
 * clock and a manual offset. The constructor fixes the start from the setting or the device, and
 * Today adds the rest on each call, so no date is stored that could go stale. Dates are plain day
 * numbers, which lets callers compare them and step by one; DateText and ParseDate convert them to
 * and from text.
 */
#include "platform/device/Calendar.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hr {

namespace {
constexpr double kSecondsPerDay = 86400;

int DayNumber(std::chrono::year_month_day date) {
    return static_cast<int>(std::chrono::sys_days(date).time_since_epoch().count());
}
}  // namespace

Calendar::Calendar(Runtime& runtime) : runtime_(runtime) {
    const std::string pinned = runtime.settings().Get<std::string>("Calendar.today", "");
    if (!pinned.empty()) {
        if (const std::optional<int> day = ParseDate(pinned)) {
            // startSecondsInDay_ stays 0 here, so a pinned date begins at midnight and changes
            // after 86400 seconds of real clock.
            startDay_ = *day;
            return;
        }
        Log::Error("Calendar.today '" + pinned +
                   "' is not a date (YYYY-MM-DD); the device's date is used");
    }
    // The device's local date and time of day, read once: later dates follow the runtime's
    // own clock, so a headless run is not at the mercy of the wall clock.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    startDay_ = DayNumber(
        std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                    std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                    std::chrono::day{static_cast<unsigned>(local.tm_mday)}});
    startSecondsInDay_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

Calendar& Calendar::Get() {
    return Runtime::Get().Service<Calendar>();
}

int Calendar::Today() {
    const Calendar& c = Get();
    // Counting from midnight makes the date turn at local midnight, not 24 hours after the start:
    // started at 23:00 (82800 s), one hour later the sum is 86400 and the floor gives 1.
    const double elapsed = c.startSecondsInDay_ + c.runtime_.clock().realTime;
    return c.startDay_ + static_cast<int>(std::floor(elapsed / kSecondsPerDay)) + c.movedDays_;
}

// Only the date's offset changes; game time and real time don't jump with it.
void Calendar::MoveForward(int days) {
    movedDays_ += days;
    Log::Info("Calendar: the date is now " + DateText(Today()));
}

std::string Calendar::DateText(int day) {
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<int> Calendar::ParseDate(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    // The %c has to find nothing, so exactly 3 conversions mean no text follows the day.
    // "2026-3-011" has 10 characters but leaves a last '1' for it, giving 4, and is refused.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m},
                                           std::chrono::day{d}};
    // Refuses days the month doesn't have; unchecked, 2026-02-30 would convert to the day number
    // of 2 March.
    if (!date.ok()) return std::nullopt;
    return DayNumber(date);
}

}  // namespace hr
