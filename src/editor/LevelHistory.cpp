// Undo and redo of the edited level.
#include "editor/LevelHistory.h"

namespace {
// Appends the snapshot and, once the deque holds more than kDepth, drops the oldest; the push that
// would make it kDepth + 1 removes the front, so the size stays at kDepth.
void PushBounded(std::deque<tLevelRecord>& steps, const tLevelRecord& level) {
    steps.push_back(level);
    if (steps.size() > tLevelHistory::kDepth) steps.pop_front();
}

// Shared by Undo and Redo: the level being replaced goes onto the other deque before `from`'s
// newest snapshot replaces it, which is what lets each one reverse the other.
bool Step(std::deque<tLevelRecord>& from, std::deque<tLevelRecord>& to, tLevelRecord& level) {
    if (from.empty()) return false;
    PushBounded(to, level);
    level = from.back();
    from.pop_back();
    return true;
}
} // namespace

void tLevelHistory::Record(const tLevelRecord& before) {
    PushBounded(undo_, before);
    // A new change makes every redo step stale.
    redo_.clear();
}

bool tLevelHistory::Undo(tLevelRecord& level) { return Step(undo_, redo_, level); }

bool tLevelHistory::Redo(tLevelRecord& level) { return Step(redo_, undo_, level); }

void tLevelHistory::Clear() {
    undo_.clear();
    redo_.clear();
}
