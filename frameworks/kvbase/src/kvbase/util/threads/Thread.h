#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <boost/noncopyable.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace Util {

// A named worker thread whose body is Run. It can be started again once a
// run has ended. A subclass brings its own stop request (a flag or a wait
// condition its body watches) and must stop and wait for its run before the
// base destructor runs.
class Thread : private boost::noncopyable {
public:
    enum Priority : uint32_t {
        Idle = 0,
        Lowest = 1,
        BelowNormal = 2,
        Normal = 3,
        AboveNormal = 4,
        Highest = 5,
        TimeCritical = 6,
        ProAudio = 7,
    };

    enum State : int32_t {
        StateIdle = 0,
        StateStarting = 1,
        StateRunning = 2,
        StateFinished = 3,
    };

    // How long Terminate and the destructor let a run end by itself before
    // they stop waiting for it and let it go.
    static constexpr unsigned kStopGraceMs = 1000;

    // priority 0-7 (7 is real-time, for the audio side); other values run at
    // Normal. The COM flag is kept for the owner; there is nothing to set up here.
    Thread(const String& name, uint32_t priority, bool com);
    virtual ~Thread();

    // Any thread but this one's own; blocks while a previous run ends.
    void Start();
    // Any thread; blocks up to timeoutMs (absent: no limit). True when no run
    // is in progress afterwards, false when the time ran out (always false on
    // the thread's own body, which cannot outwait itself).
    bool Wait(checked_value<unsigned> timeoutMs = {});
    // Any thread; true while a run is starting or running.
    bool IsRunning();
    // Any thread; ends a run in progress without killing it: waits up to
    // kStopGraceMs for the body to return (after the owner asked it to stop),
    // else lets it go on detached without OnExit. The object is idle afterwards.
    void Terminate();

    // Any thread; not real-time safe.
    static void Sleep(unsigned milliseconds);
    // Any thread; names the thread threadId when useGivenId is true, else the
    // calling thread, for debuggers and process tools.
    static void SetDebuggerName(const String& name, uint32_t threadId, bool useGivenId);

    const String& Name() const { return name_; }
    uint32_t GetPriority() const { return priority_; }
    bool UsesCom() const { return com_; }

protected:
    // Runs on the thread after Run returned (not for a run that was let go).
    virtual void OnExit() {}
    // The thread's body.
    virtual void Run() = 0;

private:
    // Shared between the object and its system thread, so that a run that was
    // let go never touches the object again.
    struct RunRecord;

    void ReapFinished();
    bool WaitForRun(int64_t timeoutMs);
    void LetGo();
    static void EntryPoint(Thread* self, std::shared_ptr<RunRecord> record);

    String name_;
    uint32_t priority_;
    Atomic::CriticalSection stateLock_;
    std::shared_ptr<RunRecord> run_;
    bool com_;
    std::thread handle_;
};

} // namespace Util
