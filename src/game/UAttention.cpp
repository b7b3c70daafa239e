// The attention notice shown once before the first game.
#include "game/UAttention.h"

#include "modes/UModes.h"

tAttentionMode* AttentionMode = nullptr;

void CreateAttentionMode() {
    static tAttentionMode instance;
    instance.Create();
    AttentionMode = &instance;
}

void RunAttentionNotice() {
    RunModal(AttentionMode);
}

void tAttentionMode::Load() {
    Name = "Attention";
    tWindowedMode::Load();
}

void tAttentionMode::Enter() {
    // A first load would clear the flag again, so it comes first.
    if (!Loaded) Load();
    NoCursor = true;
    tWindowedMode::Enter();
}

// Any press closes the notice. Nothing more is handled here once it has gone: the press would
// otherwise reach the notice's own buttons (a hot key could close a second mode, a button would
// draw over the screen below).
void tAttentionMode::MouseDown(int, int, int) {
    ButtonClick(1);
}

void tAttentionMode::KeyDown(uint32_t, int) {
    ButtonClick(1);
}

void tAttentionMode::ButtonClick(int) {
    PopMode();
}
