/*
 * Creates an instance's two named locks and lets go of them, the UI lock first; another holder of
 * the shared UI lock keeps it alive.
 */
#include "plugincore/ThreadController.h"

ThreadController::ThreadController(const String& name)
    : name_(name), processing_(std::make_shared<Atomic::CriticalSection>(String("%1 Processing CritSec").Arg(name))),
      ui_(std::make_shared<Atomic::CriticalSection>(String("%1 UI CritSec").Arg(name)))
{
}

ThreadController::~ThreadController()
{
    ui_.reset();
    processing_.reset();
}
