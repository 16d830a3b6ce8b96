/*
 * Steps through a song list in a circle and plays the song at the current index. Next and previous
 * only move the index; PlayCurrent then brings the audio source and the title in line with it, and
 * Start uses it for the first song. A missing audio source is logged, but the title still follows
 * the index.
 */
#include "shell/MusicManager.h"

#include "platform/core/Log.h"
#include "platform/locale/Catalogue.h"

void MusicManager::Start() {
    audioSource = GetComponent<hr::AudioSource>();
    if (!audioSource)
        hr::Log::Error("Music player " + gameObject().Path() + " has no audio source");
    PlayCurrent();
}

void MusicManager::PlayNextSong() {
    // An empty list has to leave here, since the remainder below would divide by zero.
    if (songs.empty()) return;
    const int n = static_cast<int>(songs.size());
    currentSongIndex = (currentSongIndex + 1) % n;
    PlayCurrent();
}

void MusicManager::PlayPreviousSong() {
    if (songs.empty()) return;
    const int n = static_cast<int>(songs.size());
    // Adding n keeps the dividend from going negative: from index 0 of 4 songs, (0 + 4 - 1) % 4 is
    // 3, whereas -1 % 4 would stay -1.
    currentSongIndex = (currentSongIndex + n - 1) % n;
    PlayCurrent();
}

void MusicManager::PlayCurrent() {
    // An empty list and an empty entry end the same way: the title shows the "none" text and the
    // song played before is stopped.
    const bool known = currentSongIndex >= 0 && currentSongIndex < static_cast<int>(songs.size());
    const std::shared_ptr<const hr::AudioClip> song = known ? songs[currentSongIndex] : nullptr;
    if (!song) {
        if (songTitleText) hr::SetText(*songTitleText, "music.none");
        if (audioSource) audioSource->Stop();
        return;
    }
    if (audioSource) {
        audioSource->clip = song;
        audioSource->Play();
    }
    if (songTitleText) hr::SetPlainText(*songTitleText, song->name);  // the song's own title
}
