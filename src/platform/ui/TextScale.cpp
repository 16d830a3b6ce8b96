/*
 * Holds the text size setting to the listed choices, with one TextScale per runtime.
 */
#include "platform/ui/TextScale.h"

#include <algorithm>

#include "platform/core/Runtime.h"

namespace hr {

TextScale& TextScale::Get() {
    return Runtime::Get().Service<TextScale>();
}

bool TextScale::IsChoice(int percent) {
    return std::find(kChoices.begin(), kChoices.end(), percent) != kChoices.end();
}

int TextScale::Next(int percent) {
    const auto it = std::find(kChoices.begin(), kChoices.end(), percent);
    // 100 gives 125, while 150 (the last) and 110 (no choice) both give 100.
    return it == kChoices.end() || it + 1 == kChoices.end() ? kChoices.front() : *(it + 1);
}

bool TextScale::SetPercent(int percent) {
    if (!IsChoice(percent)) return false;
    percent_ = percent;
    return true;
}

}  // namespace hr
