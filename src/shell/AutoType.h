#pragma once
// A typewriter text: reveals a message one character at a time, with an optional click
// sound per character, and raises an event when the whole message stands.
#include <memory>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/Widgets.h"

class AutoType : public hr::Component {
  public:
    /// Real seconds between two characters.
    double letterPause = 0.2;
    /// Played once per character on the object's audio source (optional).
    std::shared_ptr<const hr::AudioClip> sound;
    /// The text typed into.
    hr::Handle<hr::Text> T;
    /// Raised after the last character's pause, once the time scale is back at 1.
    hr::Event<> OnTextTypingEnd;

    /// Clears the text and types `Message` into it. A typing already running goes on.
    void StartTyping(const std::string& Message);

  private:
    hr::Routine TypeText(std::string text);

    std::string message;
};
