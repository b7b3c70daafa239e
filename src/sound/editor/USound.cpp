// The editor's sound manager: the same operations as the game's, all silent; the editor links
// no mixer.
#include "sound/USound.h"

void InitSound() {}
void SetEffectsVolume(int) {}
void SetMusicVolume(int) {}
void PlayMusic() {}
void StopMusic() {}
void PlaySound(int) {}
void ShutdownSound() {}
