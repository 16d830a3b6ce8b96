/*
 * Types a message into a text from a routine that adds one character per step.
 */
#include "shell/AutoType.h"

#include "platform/core/Time.h"
#include "platform/ui/TextUtil.h"

void AutoType::StartTyping(const std::string& Message) {
    message = Message;
    if (T) T->text.clear();
    StartRoutine(TypeText(message));
}

// Takes the text by value, so the routine keeps its own copy while suspended, even if a later
// StartTyping replaces `message`.
hr::Routine AutoType::TypeText(std::string text) {
    // Steps by UTF-8 character, not by byte, so a multi-byte character is never shown half
    // finished.
    for (const std::string& c : hr::Utf8Characters(text)) {
        if (T) T->text += c;
        if (sound)
            if (auto* source = GetComponent<hr::AudioSource>()) source->PlayOneShot(sound);
        co_await hr::NextFrame();
        co_await hr::WaitForSecondsRealtime(letterPause);
    }
    // The pauses run in real time, so typing also works in a stopped game; the end sets the scale
    // to 1 whatever it was before.
    hr::Time::SetTimeScale(1);
    OnTextTypingEnd.Invoke();
}
