#include "dsp/element/ElementHost.h"
#include "dsp/element/ElementImpl.h"
#include "dsp/element/ElementImplData.h"

#include <vector>

namespace DSP {

void ElementImpl::PostCommand(std::unique_ptr<DSPCommand> posted)
{
    if (!posted)
        return;
    // From here the FIFOs carry it; ReleaseAndDelete ends it on the UI side.
    DSPCommand* command = posted.release();
    ElementHost* host = d_->host;
    host->OnCommandPosted(this, command);
    ReserveRoomOnTheWayBack();
    if (host->IsAudioRunning()) {
        d_->processFIFO.Push(command);
        return;
    }
    Atomic::ScopedLock lock(host->GetProcessingLock(), Atomic::ScopedLock::Try);
    if (!lock.IsHeld()) {
        // Runs at the next process call, or the next UI service that gets the lock.
        d_->processFIFO.Push(command);
        return;
    }
    // Older commands first; when some stay queued (the element is suspended), the new
    // one waits behind them so that posting order holds.
    if (!DrainProcessFIFO()) {
        d_->processFIFO.Push(command);
        return;
    }
    if (!command->ExecuteOnProcessing())
        command->MarkDead();
    if (command->IsAlive() && !command->ExecuteOnUI())
        command->MarkDead();
    if (command->IsAlive())
        d_->processFIFO.Push(command);
    else
        ReleaseAndDelete(command);
}

void ElementImpl::ExecutePendingCommands()
{
    DrainProcessFIFO();
}

bool ElementImpl::DrainProcessFIFO()
{
    if (d_->suspended)
        return false;
    for (ElementImpl* child : d_->children)
        child->ExecutePendingCommands();
    DSPCommand* command = nullptr;
    // The UI FIFO has room for every command the element owns (ReserveRoomOnTheWayBack),
    // so these pushes never grow it here.
    while (d_->processFIFO.Pop(command)) {
        if (command->IsAlive() && !command->ExecuteOnProcessing())
            command->MarkDead();
        // Alive or dead, the UI side takes it from here; the audio thread never deletes.
        d_->uiFIFO.Push(command);
        if (d_->suspended)
            return false;
    }
    OnCommandsExecuted();
    return true;
}

void ElementImpl::ServiceUICommands()
{
    DSPCommand* command = nullptr;
    while (d_->uiFIFO.Pop(command)) {
        RunUIStep(command);
        if (command->IsAlive())
            d_->processFIFO.Push(command);
        else
            ReleaseAndDelete(command);
    }

    // With nothing waiting to run there is nothing for this step to do: the host's clock and
    // the processing lock are asked only when something is waiting.
    ElementHost* host = d_->host;
    if (!d_->processFIFO.IsEmpty() && !host->IsAudioRunning()) {
        Atomic::ScopedLock lock(host->GetProcessingLock(), Atomic::ScopedLock::Try);
        if (lock.IsHeld()) {
            std::vector<DSPCommand*> kept;
            while (d_->processFIFO.Pop(command)) {
                if (command->IsAlive() && !command->ExecuteOnProcessing())
                    command->MarkDead();
                RunUIStep(command);
                if (command->IsAlive())
                    kept.push_back(command);
                else
                    ReleaseAndDelete(command);
            }
            for (DSPCommand* alive : kept)
                d_->processFIFO.Push(alive);
        }
    }

    for (ElementImpl* child : d_->children)
        child->ServiceUICommands();
    OnUICommandsServiced();
}

void ElementImpl::RunUIStep(DSPCommand* command)
{
    if (command->IsCancelled())
        command->MarkDead();
    if (command->IsAlive() && !command->ExecuteOnUI())
        command->MarkDead();
}

void ElementImpl::ReserveRoomOnTheWayBack()
{
    // The poster allocated the command, so this is not the audio thread. The drain pushes
    // into the UI FIFO only under the processing lock, so growing it under that lock keeps
    // the audio thread from waiting on the FIFO's own locks. Only a try: a UI-side poster
    // holds the UI lock, which a host's activation takes after the processing lock, so
    // waiting here could leave each thread waiting for the other. When the try fails the
    // FIFO grows under its own lock, which a drain arriving meanwhile waits for only
    // through the copy.
    const uint32_t owned = d_->commandsOwned.fetch_add(1, std::memory_order_relaxed) + 1;
    if (owned <= d_->uiFIFO.Capacity() - 1)
        return;
    Atomic::ScopedLock lock(d_->host->GetProcessingLock(), Atomic::ScopedLock::Try);
    d_->uiFIFO.Reserve(owned);
}

void ElementImpl::ReleaseAndDelete(DSPCommand* command)
{
    d_->host->ReleaseCommand(this, command);
    delete command;
    d_->commandsOwned.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace DSP
