/*
 * Keeps a linear history in a list split by an iterator: the current state sits just before the
 * cursor, and whatever starts at the cursor can be redone. A push cuts off the redo part and
 * appends, while undo and redo restore a neighbouring snapshot and move the cursor by one.
 * UpdateFlags follows each of these moves and signals only a real change.
 */
#include "vesk/controllers/UndoRedoController.h"

#include "vesk/controllers/StateController.h"
#include "vesk/controllers/VeskController.h"

#include <iterator>

namespace UI {

UndoRedoController::UndoRedoController(VeskController* root)
    : Object(String("UndoRedoController")), root_(root), cursor_(history_.end())
{
}

UndoRedoController::~UndoRedoController() = default;

size_t UndoRedoController::GetCursorIndex() const
{
    return size_t(std::distance(history_.begin(), std::list<Snapshot>::const_iterator(cursor_)));
}

void UndoRedoController::PushState(bool markModified)
{
    if (restoring_)
        return;
    if (markModified)
        root_->SetPresetModified(true);
    const auto state = root_->GetStateController();
    if (!state)
        return;
    auto buffer = std::make_shared<std::vector<uint8_t>>();
    // A snapshot that fails to write would restore as garbage: once more, else none.
    if (!state->CaptureState(*buffer, 0) && !state->CaptureState(*buffer, 0))
        return;
    // Erasing invalidates a cursor that pointed into the redo part, hence its reset to the end
    // after the append.
    history_.erase(cursor_, history_.end());
    history_.push_back(std::move(buffer));
    cursor_ = history_.end();
    while (history_.size() > kLimit)
        history_.pop_front(); // the cursor stays at the end
    UpdateFlags();
}

void UndoRedoController::PushInitialState()
{
    if (!history_.empty())
        return;
    PushState(true);
    root_->SetPresetModified(false);
}

void UndoRedoController::Undo()
{
    if (cursor_ == history_.begin() || std::prev(cursor_) == history_.begin())
        return;
    // With snapshots A and B and the cursor at the end, this moves it onto B and restores A; a
    // further undo stops at the check above.
    --cursor_;
    Restore(*std::prev(cursor_));
    UpdateFlags();
}

void UndoRedoController::Redo()
{
    if (cursor_ == history_.end())
        return;
    Restore(*cursor_);
    ++cursor_;
    UpdateFlags();
}

void UndoRedoController::Restore(const Snapshot& snapshot)
{
    const auto state = root_->GetStateController();
    if (!state)
        return;
    // Without the flag, a push from a listener would erase from the cursor on, which during Redo
    // includes the very snapshot being restored.
    restoring_ = true;
    state->RestoreState(*snapshot);
    restoring_ = false;
}

void UndoRedoController::UpdateFlags()
{
    const bool canUndo = cursor_ != history_.begin() && std::prev(cursor_) != history_.begin();
    const bool canRedo = cursor_ != history_.end();
    if (canUndo == canUndo_ && canRedo == canRedo_)
        return;
    canUndo_ = canUndo;
    canRedo_ = canRedo;
    HistoryChanged();
}

} // namespace UI
