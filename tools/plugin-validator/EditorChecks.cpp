// The editor as hosts drive it: opened while open, opened and closed as blocks run, and
// events and host messages it was never meant to get.
#include "Checks.h"

#include <atomic>
#include <cstdlib>
#include <random>
#include <thread>

namespace Validator {

namespace {

// Fifty rounds unless VESK_EDITOR_ROUNDS (0-1000) says otherwise: sanitizer builds take seconds
// to build each editor, and 0 leaves the check out (reported as left out, not as passed).
int EditorRounds()
{
    // Only a string that strtol reads to its end counts: "12x" stops at the x and falls back to
    // 50, as do "1001" and "-1". A number too large for a long is clamped by strtol, so it lands
    // outside the range and also gives 50.
    const char* text = std::getenv("VESK_EDITOR_ROUNDS");
    if (text == nullptr)
        return 50;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 0 && value <= 1000 ? int(value) : 50;
}

// Sends one editor operation on the UI side with a fresh, zeroed record, so a nativeWindow that is
// not 0 afterwards was written by the call. The record is copied out whatever the status, so
// callers must look at the status before they rely on its fields.
int32_t EditorCall(Instance& instance, EditorOperation operation, KvEditorRecord* out = nullptr)
{
    KvEditorRecord record {};
    record.subOperation = OperationCode(operation);
    record.frameWidth = 1080;
    record.frameHeight = 630;
    const int32_t status = instance.Call(kOpcodeEditor, IndexOfSide(PluginSide::UI), &record);
    if (out != nullptr)
        *out = record;
    return status;
}

// Walks one instance through open, refused open, close and a second close, asking for the native
// window in between to see which state the editor is really in.
Outcome OpenWhileOpen(const Context& c)
{
    Instance instance(c.entry);
    if (const int32_t status = EditorCall(instance, EditorOperation::Open); status != kPluginOk)
        return Outcome::Fail("sub-operation 0 answered " + std::to_string(status));
    // The second open has to be refused with this one status; answering kPluginOk fails too.
    if (const int32_t status = EditorCall(instance, EditorOperation::Open); status != kPluginNoEditor)
        return Outcome::Fail("sub-operation 0 while open answered " + std::to_string(status));
    // Asked after the refused open, so it also shows that the refusal left the first editor's
    // window in place.
    KvEditorRecord record {};
    if (EditorCall(instance, EditorOperation::NativeWindow, &record) != kPluginOk || record.nativeWindow == 0)
        return Outcome::Fail("the open editor has no native window");
    // The operands run left to right and stop at the first that fails, so the window is queried
    // only after a successful close. That query must itself succeed and report 0.
    if (EditorCall(instance, EditorOperation::Close) != kPluginOk ||
        EditorCall(instance, EditorOperation::NativeWindow, &record) != kPluginOk || record.nativeWindow != 0)
        return Outcome::Fail("sub-operation 1 left a native window");
    // Closing with nothing open has to be harmless: a repeated close answers kPluginOk.
    if (const int32_t status = EditorCall(instance, EditorOperation::Close); status != kPluginOk)
        return Outcome::Fail("sub-operation 1 without an editor answered " + std::to_string(status));
    return Outcome::Pass();
}

// One thread renders blocks without pause while the calling thread opens and closes the editor on
// the same instance. Both sides have to succeed throughout: each open and close, and each block.
Outcome OpenAndCloseWhileProcessing(const Context& c)
{
    if (EditorRounds() == 0)
        return Outcome::LeftOut("VESK_EDITOR_ROUNDS=0");
    Instance instance(c.entry);
    if (const std::string error = StartSounding(instance, c); !error.empty())
        return Outcome::Fail(error);
    // Sent before the audio thread exists, so the note is already queued when its first block
    // runs.
    instance.Midi({NoteOn(60, 100)}, {0});
    std::atomic<bool> stop {false};
    // Written by the audio thread and read here, hence atomic. The comparison in the loop adds 1
    // for a failed block and 0 for a good one.
    std::atomic<int> blocks {0}, failedBlocks {0};
    std::thread audio([&] {
        Buffers buffers(256);
        while (!stop.load()) {
            failedBlocks += buffers.Run(instance, 256) != kPluginOk;
            ++blocks;
        }
    });
    // Failures are kept here instead of returned from the loop: leaving the function while the
    // audio thread is still joinable would end the whole process through std::terminate. A filled
    // string also ends the loop.
    std::string failure;
    const int rounds = EditorRounds();
    for (int round = 0; round < rounds && failure.empty(); ++round) {
        if (const int32_t status = EditorCall(instance, EditorOperation::Open); status != kPluginOk)
            failure = "round " + std::to_string(round) + ": sub-operation 0 answered " + std::to_string(status);
        else if (const int32_t closed = EditorCall(instance, EditorOperation::Close); closed != kPluginOk)
            failure = "round " + std::to_string(round) + ": sub-operation 1 answered " + std::to_string(closed);
    }
    // The flag has to be set before the join, or the thread would never finish. After the join the
    // counters are final and nothing else is using the instance.
    stop = true;
    audio.join();
    if (!failure.empty())
        return Outcome::Fail(failure);
    if (failedBlocks.load() != 0)
        return Outcome::Fail(std::to_string(failedBlocks.load()) + " blocks failed");
    return Outcome::Pass(std::to_string(blocks.load()) + " blocks ran");
}

// Sends 300 rounds of random key, mouse and host-message records, first with no editor and then
// with one open. What is judged is the status and the handled field, not what the editor makes of
// the input.
Outcome RandomEventsAndMessages(const Context& c)
{
    Instance instance(c.entry);
    // The fixed seed makes a failing run repeatable with the same build.
    std::mt19937 random(20261228);
    // Both bounds are included. The draws below sit in braced lists, which are evaluated left to
    // right, so the order in which numbers are consumed is fixed.
    const auto any = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // The left button, moves and the wheel: the right button's menus wait for a choice.
    const uint32_t mouseTypes[] = {0, 1, 6, 7};
    for (int opened = 0; opened < 2; ++opened) {
        if (opened == 1 && EditorCall(instance, EditorOperation::Open) != kPluginOk)
            return Outcome::Fail("sub-operation 0 failed");
        for (int i = 0; i < 300; ++i) {
            // The handled field starts at 9, so a callee that leaves it unwritten is caught by the
            // test for values above 1.
            KvKeyRecord key {uint32_t(any(0, 1)), uint32_t(any(0, 0x1FF)), uint32_t(any(0, 255)),
                             uint32_t(any(0, 7)), uint32_t(any(0, 1)),     9};
            if (const int32_t status = instance.Call(kOpcodeKeyEvent, 1, &key); status != kPluginOk || key.handled > 1)
                return Outcome::Fail("opcode 29 answered " + std::to_string(status) + ", handled " +
                                     std::to_string(key.handled));
            // Positions reach well outside the 1080 by 630 frame on every side, negative ones
            // included.
            KvMouseRecord mouse {any(-2000, 3000),
                                 any(-2000, 3000),
                                 any(-480, 480),
                                 mouseTypes[any(0, 3)],
                                 uint32_t(any(0, 15)),
                                 uint32_t(any(0, 1)),
                                 9};
            if (const int32_t status = instance.Call(kOpcodeMouseEvent, 1, &mouse);
                status != kPluginOk || mouse.handled > 1)
                return Outcome::Fail("opcode 30 answered " + std::to_string(status) + ", handled " +
                                     std::to_string(mouse.handled));
            // Any code with words that point nowhere; the screenshot's too, with no path.
            const uint32_t code = i % 10 == 0 ? KV_EDITOR_SCREENSHOT_MESSAGE : uint32_t(random());
            KvHostMessageRecord message {code, 0, 0, uint64_t(any(0, 8000))};
            // Either answer is accepted, since a random code may or may not be one the plugin
            // knows. Any other status fails.
            const int32_t status = instance.Call(kOpcodeHostMessage, 1, &message);
            if (status != kPluginOk && status != kPluginUnsupported)
                return Outcome::Fail("opcode 38 code " + std::to_string(code) + " answered " + std::to_string(status));
        }
        // Whatever it was sent, the editor still closes; no mouse button is left down.
        KvMouseRecord release {0, 0, 0, 1, 0, 0, 0};
        instance.Call(kOpcodeMouseEvent, 1, &release);
    }
    if (EditorCall(instance, EditorOperation::Close) != kPluginOk)
        return Outcome::Fail("sub-operation 1 failed");
    return Outcome::Pass();
}

} // namespace

std::vector<Check> EditorChecks()
{
    return {{"editor: sub-operation 0 while open answers 7, 1 closes", OpenWhileOpen},
            {"editor: opened and closed while blocks run (50 times, VESK_EDITOR_ROUNDS)", OpenAndCloseWhileProcessing},
            {"editor: random key, mouse and host-message records", RandomEventsAndMessages}};
}

} // namespace Validator
