// Undo and redo of the edited level: whole-level snapshots, newest last.
#pragma once

#include <cstddef>
#include <deque>

#include "services/MissionFiles.h"

class tLevelHistory {
  public:
    // Steps kept each way; the oldest step goes first when a new one would exceed it. A step
    // is one 257-byte snapshot, so the whole history stays well under a megabyte.
    static constexpr size_t kDepth = 256;

    // Call before a change: remembers the level as it was and forgets every redo step.
    void Record(const tLevelRecord& before);
    // Puts the last recorded level into `level` and keeps the replaced one for Redo; false,
    // `level` untouched, when there is nothing to undo.
    bool Undo(tLevelRecord& level);
    // Reverses the last Undo; false when there is nothing to redo.
    bool Redo(tLevelRecord& level);
    void Clear();

    size_t UndoSteps() const { return undo_.size(); }
    size_t RedoSteps() const { return redo_.size(); }

  private:
    std::deque<tLevelRecord> undo_;
    std::deque<tLevelRecord> redo_;
};
