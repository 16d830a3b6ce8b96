#pragma once
// The player's text size: how much larger than laid out the UI's texts are drawn (100, 125 or
// 150 percent). Boxes keep their size; a text wraps, or shrinks to fit its box, as at 100 %.
#include <array>

namespace hr {

class TextScale {
  public:
    /// The sizes a player can choose, in percent, smallest first.
    static constexpr std::array<int, 3> kChoices{100, 125, 150};

    /// The current runtime's text size.
    static TextScale& Get();
    /// True when `percent` is one of kChoices.
    static bool IsChoice(int percent);
    /// The choice after `percent`, back to the first after the last (and for a non-choice).
    static int Next(int percent);

    int percent() const { return percent_; }
    /// The factor on every text's laid-out size.
    float factor() const { return static_cast<float>(percent_) / 100.0f; }
    /// Sets a choice; false, and nothing changes, for a value that is none.
    bool SetPercent(int percent);

  private:
    int percent_ = 100;
};

}  // namespace hr
