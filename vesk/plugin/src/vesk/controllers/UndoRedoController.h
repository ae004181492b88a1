#pragma once

#include "kvbase/util/Object.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace UI {

class VeskController;

// The editor's undo history: whole-state snapshots from the state controller,
// at most 100, with a cursor just after the current state. Undo never goes
// below the first snapshot (the state the editor opened in). A capture that
// fails is tried once more and otherwise dropped; a push while a snapshot is
// being restored (a listener reacting to the restored values) is ignored.
// UI thread.
class UndoRedoController : public Object {
public:
    static constexpr uint32_t kLimit = 100;
    using Snapshot = std::shared_ptr<const std::vector<uint8_t>>;

    explicit UndoRedoController(VeskController* root);
    ~UndoRedoController() override;

    // With markModified the preset counts as modified, in the snapshot too.
    void PushState(bool markModified);
    // The first snapshot, when the history is empty; the preset is left unmodified.
    void PushInitialState();
    void Undo();
    void Redo();
    bool CanUndo() const { return canUndo_; }
    bool CanRedo() const { return canRedo_; }

    // Fired when CanUndo or CanRedo changed.
    boost::signals2::signal<void()> HistoryChanged;

    // Oldest first; for inspection.
    const std::list<Snapshot>& GetHistory() const { return history_; }
    size_t GetCursorIndex() const;

private:
    void Restore(const Snapshot& snapshot);
    void UpdateFlags();

    VeskController* root_;
    std::list<Snapshot> history_;
    std::list<Snapshot>::iterator cursor_;
    bool canUndo_ = false;
    bool canRedo_ = false;
    bool restoring_ = false;
};

} // namespace UI
