// The sound manager: loads the game's effects and music, plays effects by number, applies the
// volumes. The editor links a copy whose operations do nothing (sound/editor/USound.cpp).
#pragma once

#include <string>

// Makes the program's folder current (SoundProgramFolder), starts the mixer and loads the 18
// effects of "audio\sounds.dat", the four ".cas" samples and the music. When the mixer cannot
// start nothing is loaded, and every later call is still made and stays silent.
void InitSound();
// Effects volume for a level of the options, 1 (silent) to 9 (full). PlaySound does nothing
// at all while the level last set here is 0.
void SetEffectsVolume(int level);
// Music volume for a level of the options, 1 (silent) to 9.
void SetMusicVolume(int level);
void PlayMusic();
void StopMusic();
// Plays the effect with this number, unless the same number played within the last 5 ms, the
// effects level is 0 or the game is simulating ahead. Numbers without an effect play nothing.
// The effects level is the one last given to SetEffectsVolume (the options apply every change
// of theirs through it); whether the game is simulating is the SoundSilenced hook the game installs.
void PlaySound(int number);
void ShutdownSound();

// ---- Game only: what the editor's silent copy does not define ----

// The folder InitSound makes current before it loads anything. The program body sets it to the
// program's folder; empty leaves the current folder as it is (it already is that folder once
// the program has started).
extern std::string SoundProgramFolder;

constexpr int kSoundEntryCount = 18; // wave entries of "audio\sounds.dat"
constexpr int kSoundFileCount = 4;   // exp1, exp2, exp3 and wow
// Sample handles of the loaded effects (entries counted from 1; 0 when not loaded), and the
// music's module handle.
extern int EffectSamples[kSoundEntryCount + 1];
extern int FileSamples[kSoundFileCount];
extern int MusicModule;
