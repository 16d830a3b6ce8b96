#pragma once
// A song list with next/previous controls and a title text. Songs do not advance by
// themselves when one ends.
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"

class MusicManager : public hr::Component {
  public:
    /// The song list; an entry may be empty.
    std::vector<std::shared_ptr<const hr::AudioClip>> songs;
    /// Shows the current song's name ("NONE" for an empty entry); optional.
    hr::Handle<hr::Text> songTitleText;

    void PlayNextSong();
    void PlayPreviousSong();
    int CurrentSongIndex() const { return currentSongIndex; }

  protected:
    void Start() override;

  private:
    void PlayCurrent();

    hr::Handle<hr::AudioSource> audioSource;
    int currentSongIndex = 0;
};
