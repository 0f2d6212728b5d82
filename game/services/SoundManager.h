// The one place that plays effects and music, over the engine's audio engine. Obeys the player's "Sound" and
// "Music" switches (the central manager's flags, stored in the settings). Main thread only.
#pragma once

#include <string>

class SoundManager {
public:
    static SoundManager* getInstance();

    // Once, unless the sound switch is off; the effect's id, 0 when nothing plays.
    unsigned playSound(const std::string& file);
    void stopSound();
    void pauseSound();
    void resumeSound();

    // Always starts the track, looping, so switching music on later resumes it; paused at once while off.
    void playMusic(const std::string& file, float volume);
    void stopMusic();
    void pauseMusic();
    void resumeMusic();

    // The app went to the background and came back.
    void systemPause();
    void systemResume();

    bool isSoundOn() const;
    bool isMusicOn() const;

private:
    SoundManager() = default;
    void setSound(bool on);
    void setMusic(bool on);
};
