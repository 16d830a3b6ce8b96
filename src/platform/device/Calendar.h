#pragma once
// The calendar date: the third clock, beside game time and real time. It is the device's local
// date when the runtime starts ("Calendar.today" in the settings pins it, "YYYY-MM-DD"), moved
// on by the runtime's real clock and by automation ("days N"). The daily prizes read it; nothing
// else in the game reads a date.
#include <optional>
#include <string>

namespace hr {

class Runtime;

class Calendar {
  public:
    explicit Calendar(Runtime& runtime);

    /// The calendar of the current runtime.
    static Calendar& Get();
    /// Today as a day number: days since 1970-01-01.
    static int Today();
    /// Moves the date forward by `days` (as a player changing the phone's date would).
    void MoveForward(int days);

    /// "2026-03-01" for a day number.
    static std::string DateText(int day);
    /// The day number of a "YYYY-MM-DD" text, or nothing when it is not a valid date.
    static std::optional<int> ParseDate(const std::string& text);

  private:
    Runtime& runtime_;
    int startDay_ = 0;              // the date when the runtime started
    double startSecondsInDay_ = 0;  // how far into that day the runtime started
    int movedDays_ = 0;
};

}  // namespace hr
