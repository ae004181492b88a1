/*
 * Takes plugin instances through creation, start, processing and destruction, singly, many times
 * over and on several threads. Most checks build their instances from the context's entry point;
 * the information check calls that entry point without an instance, and the last one loads the
 * library again by its path. The threaded checks add failures to an atomic counter and judge it
 * only after joining, while the others return at the first wrong answer. Instances are freed by
 * scope, so the order of declarations matters.
 */
#include "Checks.h"

#include "Session.h"

#include <dirent.h>

#include <atomic>
#include <memory>
#include <thread>

namespace Validator {

namespace {

// Counts the process's threads through the one directory Linux keeps per thread, skipping "." and
// "..". Answers 0 when the listing cannot be opened.
size_t ThreadCount()
{
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// Takes one answer as the reference before any thread starts, then compares 8 times 25, so 200,
// concurrent answers with it byte for byte. The threads only read the reference, and each writes
// to buffers of its own.
Outcome InformationFromEightThreads(const Context& c)
{
    std::vector<uint8_t> reference(kPluginInfoBytes, 0);
    KvInfoRequest request {};
    request.info = reference.data();
    if (c.entry(kPluginMagic, kOpcodePluginInfo, 0, nullptr, &request) != kPluginOk)
        return Outcome::Fail("opcode 0 refused");
    std::atomic<int> mismatches {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                // Zeroed like the reference, so bytes the plugin leaves unwritten compare equal.
                std::vector<uint8_t> info(kPluginInfoBytes, 0);
                KvInfoRequest r {};
                r.info = info.data();
                if (c.entry(kPluginMagic, kOpcodePluginInfo, 0, nullptr, &r) != kPluginOk || info != reference)
                    ++mismatches;
            }
        });
    for (auto& thread : threads)
        thread.join();
    return mismatches == 0 ? Outcome::Pass() : Outcome::Fail(std::to_string(mismatches) + " answers differed");
}

Outcome CreateAndDestroyRepeatedly(const Context& c)
{
    for (int i = 0; i < 200; ++i) {
        // Destroyed at the end of each pass, so this loop never holds two instances at once.
        const Instance instance(c.entry);
        if (!instance.IsValid())
            return Outcome::Fail("creation " + std::to_string(i) + " answered " +
                                 std::to_string(instance.GetCreationStatus()));
    }
    return Outcome::Pass();
}

// Made and freed on the host's thread (the window layer behind the UI timers belongs to one
// thread), eight instances process at once on threads of their own.
Outcome EightInstancesInParallel(const Context& c)
{
    // Held by pointer so that an instance keeps its address while the vector grows. All eight are
    // created and started before the first thread, which lets the early returns leave with no
    // thread to join.
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < 8; ++i) {
        instances.push_back(std::make_unique<Instance>(c.entry));
        if (!instances.back()->IsValid())
            return Outcome::Fail("instance " + std::to_string(i) + " refused");
        if (const std::string error = StartSounding(*instances.back(), c); !error.empty())
            return Outcome::Fail(error);
    }
    std::atomic<int> failures {0};
    std::vector<std::thread> threads;
    for (auto& instance : instances)
        threads.emplace_back([&failures, &instance] {
            // Each thread has its own buffers and one instance to itself; only the failure counter
            // is shared. 32 blocks of 512 frames make 16384 frames per instance.
            Buffers buffers(512);
            instance->Midi({NoteOn(60, 100)}, {0});
            for (int b = 0; b < 32; ++b)
                if (buffers.Run(*instance, 512) != kPluginOk || !FindBadSample(buffers, 512).empty())
                    ++failures;
        });
    for (auto& thread : threads)
        thread.join();
    return failures == 0 ? Outcome::Pass() : Outcome::Fail(std::to_string(failures) + " failures");
}

// Makes the calls one by one instead of through Start, so that the status of each step in the
// host's order is checked. Creation and destruction come from the instance's own lifetime.
Outcome HostSequence(const Context& c)
{
    Instance instance(c.entry);
    if (!instance.IsValid())
        return Outcome::Fail("no instance");
    if (instance.Call(kOpcodeStart, 0, nullptr) != kPluginOk)
        return Outcome::Fail("opcode 5");
    // Only the first word differs between switching on and switching off.
    uint32_t on[2] = {1, 0};
    if (instance.Call(kOpcodeSetActive, 1, on) != kPluginOk)
        return Outcome::Fail("opcode 20 on");
    Buffers buffers(256);
    for (int b = 0; b < 8; ++b)
        if (buffers.Run(instance, 256) != kPluginOk)
            return Outcome::Fail("block");
    uint32_t off[2] = {0, 0};
    if (instance.Call(kOpcodeSetActive, 1, off) != kPluginOk)
        return Outcome::Fail("opcode 20 off");
    if (instance.Call(kOpcodeStop, 0, nullptr) != kPluginOk)
        return Outcome::Fail("opcode 6");
    return Outcome::Pass();
}

Outcome LoadAndUnloadRepeatedly(const Context& c)
{
    const size_t before = ThreadCount();
    for (int i = 0; i < 20; ++i) {
        // Declared before the instance on purpose: locals are destroyed in reverse order, so the
        // instance is gone before the session that supplied its entry point.
        PluginHost::Session session;
        std::string error;
        if (!session.Load(c.library, error))
            return Outcome::Fail(error);
        PluginCoreCallbackFn entry = session.GetEntry();
        Instance instance(entry);
        if (!instance.IsValid())
            return Outcome::Fail("no instance after load " + std::to_string(i));
        instance.Start();
    }
    // Counted after the last session has ended. Only growth fails: 5 threads before and 7 after
    // reports 2 left behind, while fewer than before passes.
    const size_t after = ThreadCount();
    if (after > before)
        return Outcome::Fail(std::to_string(after - before) + " threads left behind");
    return Outcome::Pass();
}

} // namespace

std::vector<Check> LifecycleChecks()
{
    return {{"lifecycle: opcode 0 on 8 threads at once", InformationFromEightThreads},
            {"lifecycle: opcodes 1 and 7 200 times", CreateAndDestroyRepeatedly},
            {"lifecycle: 8 instances in parallel", EightInstancesInParallel},
            {"lifecycle: 1, 5, 20 on, blocks, 20 off, 6, 7", HostSequence},
            {"lifecycle: load and unload 20 times", LoadAndUnloadRepeatedly}};
}

} // namespace Validator
