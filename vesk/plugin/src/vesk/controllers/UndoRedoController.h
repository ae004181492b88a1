#pragma once

#include <cstdint>

namespace UI {

// The editor's undo and redo. UI thread.
class UndoRedoController {
public:
    UndoRedoController() = default;
    UndoRedoController(const UndoRedoController&) = delete;
    UndoRedoController& operator=(const UndoRedoController&) = delete;

    // Records an undo step; with markModified the preset counts as modified.
    void PushState(bool markModified)
    {
        ++pushCount_;
        if (markModified)
            presetModified_ = true;
    }

    uint32_t GetPushCount() const { return pushCount_; }
    bool IsPresetModified() const { return presetModified_; }

private:
    uint32_t pushCount_ = 0;
    bool presetModified_ = false;
};

} // namespace UI
