/*
 * Runs the receiving end of the disk reader's commands: the UI steps raise the reader's signals,
 * and the engine steps pass a new or changed clip slot to the engine. When the target is null, a
 * step does nothing but return its usual result.
 */
#include "standalone/disk/DiskReaderCommands.h"

#include "standalone/disk/DiskReader.h"
#include "standalone/engine/Engine.h"

namespace Velmar {

bool ClipDataRecordedCommand::ExecuteLow()
{
    if (DiskReader* reader = GetDiskReader())
        reader->clipDataRecorded(clipId_, first_, last_);
    return false;
}

bool ClipRecordFailedCommand::ExecuteLow()
{
    if (DiskReader* reader = GetDiskReader())
        reader->clipRecordFailed(clipId_, error_);
    return false;
}

bool EngineAddClipCommand::ExecuteHigh()
{
    if (Engine* engine = GetEngine())
        engine->AddClipSlot(data_);
    return true;
}

bool EngineUpdateClipCommand::ExecuteHigh()
{
    if (Engine* engine = GetEngine())
        engine->UpdateClipSlot(clipId_, slot_, channels_, start_, length_);
    return false;
}

} // namespace Velmar
