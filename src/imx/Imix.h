// The mixer library imx: sample effects on a set of channels and one module playing as music.
//
// Every function is called from the program's one thread; the mixing itself runs on the audio
// device's side (the platform backend's audio thread, or in step with the headless clock) and
// is never waited for longer than it takes to copy a few values. A handle or channel of 0, or
// one the library does not know, is ignored: the game keeps calling with 0 when the library
// could not start, and then simply stays silent.
//
// Levels: volumes run from 0 to 128 (full); pan from 0 (left) over 128 (centre) to 255 (right).
// Samples of 8 bits are unsigned (128 is silence), as in wave files; samples of 16 bits signed.
#pragma once

#include "platform/types.h"

// Prepares the library. `channels`: effects that can sound at once (1 to 32; when all are busy
// the one closest to its end makes way). `bufferMs`: the length of one device buffer in
// milliseconds (5 to 500), the latency traded against safety from drop-outs. `rateCode`: the
// output rate in steps of 5512.5 Hz (1 to 8; 8 gives 44100 Hz). False for values outside those
// ranges, or when the library is already prepared.
bool ImixInit(int channels, int bufferMs, int rateCode);
// Stereo width in percent: 0 plays everything in the middle, 100 (the default) pans fully.
// Applies to effects and music; larger values count as 100.
void ImixSetStereoSeparation(unsigned char percent);
// Gain of the effects in half steps: 2 (the default) leaves them as they are, 3 lifts them by
// half again, 0 silences them; larger values than 8 count as 8. Sums beyond the output's range
// saturate instead of wrapping.
void ImixSetFXAmplification(unsigned char halfSteps);
// Opens the audio device through the platform layer; true when output runs. The window is
// where a platform would attach the sound; ours needs none and accepts any.
bool ImixStartMixer(WindowHandle window);

// A sample of `length` frames at `rate` Hz, mono, 8 or 16 bits. `*buffer` receives storage of
// length × (2 for 16 bits, else 1) bytes that the caller fills before the sample is first
// played; it stays valid until the sample is unloaded. 0 (and a null buffer) when the length
// or rate is 0, the length is beyond 2^24 frames, or the library is not prepared.
int ImixCreateSample(unsigned char** buffer, unsigned long length, unsigned short rate,
                     bool sixteenBit);
// A sample read from a ".cas" file (see CasFormat.h), the engine path going through the path
// resolver. `offset`: where the sample starts inside the file (0 for a file of its own).
// 0 when the file is missing, short, longer than announced or not a valid sample file.
int ImixLoadSample(const char* fileName, unsigned long offset);
// A module read from a file in any format the module player knows (XM, MOD, S3M, IT, ...),
// starting `offset` bytes into the file. 0 when it cannot be read or played.
int ImixLoadModule(const char* fileName, unsigned long offset);
// Makes the module the music, from its beginning; `loop` plays it for ever (from the restart
// position its author set), otherwise once. False for an unknown module or a stopped mixer.
bool ImixPlayModule(int module, bool loop);
// Silences the music; false when none was playing.
bool ImixStopModule();

// Plays a sample on a free channel at `volume`, `pan` and `frequency` Hz (0 = the sample's own
// rate), resampled with linear interpolation. Returns the channel, a number that stays unique
// for this one playing, or 0 when nothing plays.
int ImixPlaySample(int sample, unsigned char volume, unsigned char pan, unsigned short frequency);
// Glides the channel's playback frequency in a straight line from where it is now to
// `frequency` Hz (0 = the sample's own rate) over `durationMs` milliseconds, starting after
// `delayMs` milliseconds. A duration of 0 jumps at once. False when the channel has finished.
bool ImixSlideChannel(int channel, unsigned long frequency, unsigned long durationMs,
                      unsigned long delayMs);

// Volume of every effect channel, playing ones included (0 to 128, larger counts as 128).
void ImixSetFXVolume(unsigned char volume);
// Volume of the music (0 to 128, larger counts as 128).
void ImixSetMusicVolume(unsigned char volume);

// Releasing: channels playing a sample and music playing a module stop first. False for a
// handle the library does not know.
bool ImixUnloadModule(int module);
bool ImixUnloadSample(int sample);
bool ImixStopAllSamples();
// Closes the audio device; samples and modules stay loaded. False when it was not open.
bool ImixStopMixer();
// Closes the device and releases every sample and module. False when not prepared.
bool ImixUninit();

// What an effect channel is doing, for diagnostics and tests.
struct ImixChannelState {
    int channel = 0;
    int sample = 0;
    unsigned char volume = 0;
    unsigned char pan = 0;
    unsigned long frequency = 0;   // the playback rate now, in Hz
    unsigned long slideTarget = 0; // where a glide is heading, 0 without one
};
// Fills up to `capacity` states of the channels that are sounding, in channel order; returns
// how many sound.
int ImixActiveChannels(ImixChannelState* states, int capacity);
