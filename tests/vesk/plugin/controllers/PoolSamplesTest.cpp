// Pool samples through the root and synth controllers: loading with its checks and
// messages, the selection and loop carried to a new clip, the root note, stepping through
// a folder, and selections built on the extraction thread and handed over by the tick.
#include "ControllerFixture.h"

#include "vesk/controllers/ExtractionThread.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/selection/Region.h"

#include "ui/core/FileDialogs.h"
#include "ui/core/PlatformSupportFactory.h"

#include "zoriduz/audio/Clip.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Copies each UTF-16 unit into one char, so only ASCII text comes through unchanged; the captions
// and messages compared below are ASCII.
std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// One channel that peaks at 0.5, starting at phase 0. The rate enters only through the phase step
// i / rate, so Sine(220.0, 8000, 8000) is one second of 220 Hz, just as 44100 frames at the
// default rate are.
SampleTest::Channels Sine(double hz, size_t frames, uint32_t rate = 44100)
{
    SampleTest::Channels x(1, std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i)
        x[0][i] = float(0.5 * std::sin(2.0 * M_PI * hz * double(i) / double(rate)));
    return x;
}

// Answers every file dialog with one path (empty: cancelled) and keeps what it was shown.
struct AnsweringDialogs : UI::Native::FileDialogPresenter {
    // Each setup is stored before the answer is decided, so cancelled dialogs count in `shown`
    // too, and its index is the number of dialogs before it.
    UI::Native::FileDialogAnswer Present(const UI::Native::FileDialogSetup& setup) override
    {
        shown.push_back(setup);
        UI::Native::FileDialogAnswer answer;
        answer.accepted = !path.IsEmpty();
        if (answer.accepted)
            answer.paths.push_back(path);
        return answer;
    }
    // Read anew on each call: a test may change it between two dialogs to turn a cancel into a
    // choice.
    String path;
    std::vector<UI::Native::FileDialogSetup> shown;
};

// Each test starts with a built root controller, and every message box goes into `boxes` instead
// of onto the screen. Work handed to the extraction thread reaches a pool only when a test polls
// for it, so hand-over happens at points the test picks.
class PoolSamplesTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // Dropped before Build(), so a stored mode cannot decide the root note of a test that does
        // not set one itself.
        store.DeleteValue(String("RootNoteUpdateMode"));
        Build();
        // The factory is one instance for the whole process and the lambda holds `this`, so the
        // presenter must be taken out again before the fixture goes.
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(
            [this](const UI::Native::MessageBoxRequest& request) {
                // Joined as "caption: text", the form in which the expected messages are written
                // in the tests.
                boxes.push_back(Narrow(request.caption) + ": " + Narrow(request.text));
                // Checked inside the presenter, so these two rules hold for each box any test
                // raises, not just for those it compares.
                EXPECT_EQ(request.iconKind, 0);
                EXPECT_FALSE(request.systemModal);
                return true;
            });
    }
    void TearDown() override
    {
        // Unhooked before the base class tears down, so a box raised during that teardown cannot
        // reach this fixture's `boxes`.
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
        Fixture::TearDown();
    }
    UI::SynthController& Synth() { return *Controller().GetSynthController(0, false); }
    // The undo steps recorded so far (far below the history's limit here).
    size_t UndoSteps() { return Controller().GetUndoRedoController()->GetHistory().size(); }
    // Ticks by hand until the pool's sample is another than `old`; false after a generous bound.
    bool TickUntilHandedOver(uint32_t pool, const std::shared_ptr<DSP::Vesk::Sample>& old)
    {
        // The steady clock does not jump with the system time, so the bound stays 30 seconds.
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            // Polls before it compares, as the poll is what moves a finished sample into the pool;
            // a build that is ready is then seen in the same round.
            Controller().PollExtraction();
            if (Element().GetPoolSample(pool) != old)
                return true;
            // Leaves the processor to the extraction thread between ticks instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    FileTestSupport::ScratchFolder folder;
    // Collects across loads; a test clears it before the step whose messages it wants to see.
    std::vector<std::string> boxes;
};

// Runs the same table with and without a view. The view decides only whether a message appears: a
// refused file leaves clip and undo history alone in both passes, and a good one replaces the clip
// and adds one step. The cases sit on both sides of each limit: 5999 and 6000 Hz, 99 and 100
// samples.
TEST_F(PoolSamplesTest, LoadingChecksTheFileAndSaysWhyOnlyWithAView)
{
    const auto wav = [&](const std::string& name, uint32_t rate, size_t frames) {
        return SampleTest::WriteWav(folder, name, {std::vector<float>(frames, 0.25f)}, rate);
    };
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the file is loaded.
    std::ofstream(folder.Std("notes.txt")) << "text\n";
    const struct {
        String path;
        const char* box; // empty: loads
    } cases[] = {
        {wav("r5999.wav", 5999, 1000), "Invalid sampling rate: This audio file has a sampling rate of 5999 Hz. Vesk "
                                       "only supports sampling rates between 6 kHz and 192 kHz."},
        {wav("r6000.wav", 6000, 1000), ""},
        {wav("f99.wav", 44100, 99), "File Too Short: This audio file contains 99 samples. Vesk only supports audio "
                                    "files that are at least 100 samples long."},
        {wav("f0.wav", 44100, 0), "Empty File: Vesk does not support empty files."},
        {folder.Str("notes.txt"), "Invalid Audio File: The selected file is not supported."},
        {wav("f100.wav", 44100, 100), ""},
    };
    for (const bool withView : {true, false}) {
        Controller().SetView(withView ? &view : nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.path.CStr()) + (withView ? " with a view" : " without"));
            boxes.clear();
            // The clip left by the case before. After r6000.wav has loaded, f99.wav must leave
            // that very clip in place, and each file that loads must put another object there.
            const auto before = Element().GetPoolClip(1);
            const size_t steps = UndoSteps();
            Synth().LoadSampleFile(c.path, 1);
            const bool loads = *c.box == 0;
            // One exact message or none. A second box for the same refusal would fail here as
            // well.
            EXPECT_EQ(boxes, withView && !loads ? std::vector<std::string> {c.box} : std::vector<std::string> {});
            EXPECT_EQ(Element().GetPoolClip(1) != before, loads);
            // The count is taken anew for each case because steps from earlier loads stay in the
            // history.
            EXPECT_EQ(UndoSteps(), steps + (loads ? 1 : 0));
            if (loads) {
                EXPECT_EQ(*Element().GetPoolFilePath(1), c.path);
                // The folder of the last loaded file is remembered with a closing slash, which
                // folder.Std("") lacks.
                EXPECT_EQ(std::string(store.GetString(String("PoolAudioFileFolder"), String()).CStr()),
                          folder.Std("") + "/");
            }
        }
    }
    boxes.clear();
    Synth().LoadSampleFile(String(), 1);
    Synth().LoadSampleFile(wav("late.wav", 44100, 1000), 4);
    EXPECT_TRUE(boxes.empty());
}

// Three dialogs for pool 2 show the path through the presenter: the first is cancelled, the second
// loads a file, and the third shows where the dialog starts once the pool has one.
TEST_F(PoolSamplesTest, TheLoadDialogStartsInTheSamplesFolderOrBesideThePoolsFile)
{
    AnsweringDialogs dialogs;
    Controller().SetFileDialogPresenter(&dialogs);
    AttachView();
    const size_t before = UndoSteps();
    Synth().LoadSampleWithDialog(2);
    // Asserted, not expected, because the lines below index into `shown`.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(std::string(dialogs.shown[0].title.CStr()), "Load Sample");
    ASSERT_EQ(dialogs.shown[0].filters.size(), 1u);
    EXPECT_EQ(std::string(dialogs.shown[0].filters[0].description.CStr()),
              "WAV, AIFF, VESK (*.wav, *.aif, *.aiff, *.vess)");
    // One pattern for each of the four extensions named in the description.
    EXPECT_EQ(dialogs.shown[0].filters[0].patterns.size(), 4u);
    EXPECT_FALSE(dialogs.shown[0].multiSelect);
    // Cancelled: nothing loads and nothing is pushed.
    EXPECT_EQ(Element().GetPoolClip(2), nullptr);
    EXPECT_EQ(UndoSteps(), before);

    // From here on the presenter accepts and answers with this file.
    dialogs.path = SampleTest::WriteWav(folder, "chosen.wav", {std::vector<float>(1000, 0.25f)}, 44100);
    Synth().LoadSampleWithDialog(2);
    ASSERT_NE(Element().GetPoolClip(2), nullptr);
    Synth().LoadSampleWithDialog(2);
    // Index 2 is the third dialog, the first one opened while the pool had a file; it starts in
    // that file's folder.
    EXPECT_EQ(std::string(dialogs.shown[2].folder.CStr()), folder.Std("") + "/");

    // Without a presenter the dialog answers cancelled.
    Controller().SetFileDialogPresenter(nullptr);
    // Uses a pool that has had no clip so far, so a clip found there could only come from this
    // call.
    Synth().LoadSampleWithDialog(3);
    EXPECT_EQ(Element().GetPoolClip(3), nullptr);
}

// Positions scale with the ratio of the clip lengths, here 20000 / 10000 = 2, so 1000 to 2000
// becomes 2000 to 4000. The setting for clearing selections affects the selection alone; the loop
// is carried over either way.
TEST_F(PoolSamplesTest, ANewClipCarriesTheSelectionAndLoopByItsLength)
{
    const auto shortClip = SampleTest::MakeClip(folder, {std::vector<float>(10000, 0.25f)}, 44100, "short.wav");
    const auto longClip = SampleTest::MakeClip(folder, {std::vector<float>(20000, 0.25f)}, 44100, "long.wav");
    for (const bool clearSelections : {false, true}) {
        SCOPED_TRACE(clearSelections ? "clearing selections" : "keeping selections");
        Controller().SetClearSelections(clearSelections);
        Controller().ApplyClipToPool(shortClip, String("/s/short.wav"), 0);
        // Set straight on the element after the short clip is in, so that the next clip change is
        // the step that carries selection and loop over. This also overwrites what the pass before
        // left behind.
        Element().SetPoolSelection(0, DSP::Region::MakeRectangle(1000, 2000, 100.0f, 900.0f, 3.0f));
        Element().SetPoolLoopStartFrame(0, 1000);
        Element().SetPoolLoopEndFrame(0, 2000);
        Controller().ApplyClipToPool(longClip, String("/s/long.wav"), 0);

        const auto selection = Element().GetPoolSelection(0);
        if (clearSelections) {
            EXPECT_EQ(selection, nullptr);
        } else {
            ASSERT_NE(selection, nullptr);
            EXPECT_EQ(selection->GetTimeRange(), (value_range<unsigned long long> {2000, 4000}));
            // Frequencies do not depend on the clip's length, so they stay as they were.
            EXPECT_EQ(selection->GetFreqRange(), (value_range<float> {100.0f, 900.0f}));
            // The selection controller must hold the very region the element has, not an equal
            // copy, or the two could drift apart.
            EXPECT_EQ(Controller().GetSelectionController()->GetRegion(0), selection);
        }
        EXPECT_EQ(Element().GetPoolLoopStartFrame(0), 2000u);
        EXPECT_EQ(Element().GetPoolLoopEndFrame(0), 4000u);
        // No poll has run, so a clip change has to leave a built sample behind by itself.
        EXPECT_TRUE(Element().GetPoolSample(0)->IsBuilt());
    }
    // An empty loop becomes the whole new clip.
    Element().SetPoolLoopStartFrame(0, 7);
    // Start and end are both 7, so there is no length to scale.
    Element().SetPoolLoopEndFrame(0, 7);
    Controller().ApplyClipToPool(shortClip, String("/s/short.wav"), 0);
    EXPECT_EQ(Element().GetPoolLoopStartFrame(0), 0u);
    // The end is the index of the last frame, 10000 - 1.
    EXPECT_EQ(Element().GetPoolLoopEndFrame(0), 9999u);
}

// Mode 0 takes the note from the clip, 440 Hz being MIDI note 69; mode 1 sets 60; mode 2 leaves
// the value that was there.
TEST_F(PoolSamplesTest, TheRootNoteFollowsTheUpdateMode)
{
    const auto clip = SampleTest::MakeClip(folder, Sine(440.0, 44100), 44100, "a440.wav");
    ASSERT_NE(clip, nullptr);
    const struct {
        int32_t mode;
        float root;
    } cases[] = {{0, 69.0f}, {1, 60.0f}, {2, 50.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        store.SetInt(String("RootNoteUpdateMode"), c.mode);
        // Put back to 50 before each case. It differs from 69 and 60, so a mode that wrongly
        // leaves the note alone cannot pass with the result of the case before.
        Element().SetParamValue(1, String("Pool3_Root_MIDI"), 50.0f);
        Controller().ApplyClipToPool(clip, String("/s/a440.wav"), 3);
        EXPECT_FLOAT_EQ(std::get<float>(Element().GetParamValue(1, String("Pool3_Root_MIDI"))), c.root);
    }
}

// The listing takes known extensions in small letters and sorts without regard to case, which
// gives A.aif, b.wav, e.vess. Stepping wraps at both ends: from b.wav forwards to e.vess, on to
// A.aif, then backwards to e.vess and b.wav.
TEST_F(PoolSamplesTest, SteppingLoadsTheNeighbourInTheFolder)
{
    // The same audio is written under every name, so the name alone decides what is listed.
    for (const char* name : {"b.wav", "A.aif", "c.WAV", "d.txt", "e.vess"})
        SampleTest::WriteWav(folder, name, {std::vector<float>(1000, 0.25f)}, 44100);
    std::vector<String> files;
    Controller().ListSampleFilesInFolder(folder.Str(""), files);
    // d.txt and c.WAV are left out. Asserted because files[1] is read next.
    ASSERT_EQ(files.size(), 3u);

    Synth().LoadSampleFile(files[1], 0); // b.wav
    const struct {
        bool forwards;
        const char* expected;
    } steps[] = {{true, "e.vess"}, {true, "A.aif"}, {false, "e.vess"}, {false, "b.wav"}};
    for (const auto& step : steps) {
        if (step.forwards)
            Controller().LoadNextSampleInFolder(0);
        else
            Controller().LoadPreviousSampleInFolder(0);
        EXPECT_EQ(*Element().GetPoolFilePath(0), folder.Str(step.expected));
    }
    // A file in capitals is not listed: next loads the first, previous the last.
    Synth().LoadSampleFile(folder.Str("c.WAV"), 0);
    // c.WAV loads when named outright but has no place in the list, so a step has no neighbour to
    // start from.
    Controller().LoadNextSampleInFolder(0);
    EXPECT_EQ(*Element().GetPoolFilePath(0), folder.Str("A.aif"));
    Synth().LoadSampleFile(folder.Str("c.WAV"), 0);
    Controller().LoadPreviousSampleInFolder(0);
    EXPECT_EQ(*Element().GetPoolFilePath(0), folder.Str("e.vess"));
}

// A build the test holds until it lets it go; jobs are told apart by their regions' values.
class HeldBuilds {
public:
    // The returned function runs on the extraction thread and keeps a pointer to this object, so
    // no build may be running or waiting when the object goes away.
    UI::VeskController::ExtractionBuilder Builder()
    {
        return [this](UI::ExtractionThreadData& job, const std::atomic<bool>* cancel) {
            std::unique_lock<std::mutex> lock(mutex_);
            // Recorded before the wait, so WaitForStarts() returns while the build is still held.
            // A job without a region is noted as -1.
            started_.push_back(job.region ? job.region->GetSmoothingTime() : -1.0f);
            changed_.notify_all();
            // Waits in steps of a millisecond because a cancel only sets an atomic flag and does
            // not notify `changed_`.
            while (released_ == 0 && !cancel->load())
                changed_.wait_for(lock, std::chrono::milliseconds(1));
            // Cancelling comes before releasing: a job that is both cancelled and released counts
            // as cancelled and leaves the release unused.
            if (cancel->load()) {
                ++cancelled_;
                return false;
            }
            // Uses up one release, so each ReleaseOne() lets exactly one build go on.
            --released_;
            // Unlocked before the real build, or the test thread would block in Started() or
            // ReleaseOne() for as long as it runs.
            lock.unlock();
            return UI::ExtractionThread::BuildSample(job, cancel);
        };
    }
    bool WaitForStarts(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate also covers a build that started before this call. It answers false after
        // 30 seconds instead of hanging the test.
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return started_.size() >= n; });
    }
    void ReleaseOne()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A count and not a flag, so a release given before the build begins to wait is not lost.
        ++released_;
        changed_.notify_all();
    }
    std::vector<float> Started()
    {
        // Copied under the lock, as the extraction thread may be appending.
        std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }
    int Cancelled()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return cancelled_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<float> started_;
    int released_ = 0;
    int cancelled_ = 0;
};

// Three selections arrive while the first build is held. The first still finishes and is handed
// over, the third replaces the waiting second, and the second is not built: the builds started are
// 1 and 3.
TEST_F(PoolSamplesTest, QuickSelectionsReachThePoolFirstAndLastWithNoTimerLeft)
{
    HeldBuilds held;
    Controller().ReplaceExtractionBuilder(held.Builder());
    Element().SetPoolClip(1, SampleTest::MakeClip(folder, Sine(220.0, 44100), 44100, "p.wav"));
    const auto region = [](float value) { return DSP::Region::MakeRectangle(1000, 20000, 50.0f, 5000.0f, value); };

    const auto original = Element().GetPoolSample(1);
    Controller().ApplySelectionToPool(region(1.0f), 1);
    // The first build must be under way before the next selections come, or they could replace it
    // while it is still waiting.
    ASSERT_TRUE(held.WaitForStarts(1));
    Controller().ApplySelectionToPool(region(2.0f), 1);
    Controller().ApplySelectionToPool(region(3.0f), 1);
    // The selection is the pool's at once; its sample comes later.
    EXPECT_FLOAT_EQ(Element().GetPoolSelection(1)->GetSmoothingTime(), 3.0f);
    EXPECT_FLOAT_EQ(Controller().GetSelectionController()->GetRegion(1)->GetSmoothingTime(), 3.0f);
    EXPECT_TRUE(Controller().HasExtractionTimer());
    // A tick with the build still held must leave the old sample in place.
    Controller().PollExtraction();
    EXPECT_EQ(Element().GetPoolSample(1), original);

    held.ReleaseOne();
    ASSERT_TRUE(TickUntilHandedOver(1, original));
    // Becomes the sample to compare with next, so the second wait ends only on the third
    // selection's sample.
    const auto first = Element().GetPoolSample(1);
    ASSERT_TRUE(held.WaitForStarts(2));
    held.ReleaseOne();
    ASSERT_TRUE(TickUntilHandedOver(1, first));
    // One more tick after the last hand-over; by then the timer has to be gone.
    Controller().PollExtraction();
    EXPECT_EQ(held.Started(), (std::vector<float> {1.0f, 3.0f}));
    EXPECT_TRUE(Element().GetPoolSample(1)->IsBuilt());
    EXPECT_FALSE(Controller().HasExtractionTimer());

    // The same region again builds nothing (outside the real-time stretch's pitch mode).
    Controller().ApplySelectionToPool(Element().GetPoolSelection(1), 1);
    // No timer shows that no job was queued.
    EXPECT_FALSE(Controller().HasExtractionTimer());
}

// The clip set below has 8000 frames at 8000 Hz, so a selection can reach to frame 8000 and to
// 4000 Hz, half the rate.
TEST_F(PoolSamplesTest, ASelectionIsCutToTheSampleOrNotAppliedWithoutAClip)
{
    Controller().ApplySelectionToPool(DSP::Region::MakeRectangle(0, 100, 0.0f, 100.0f, 1.0f), 2);
    EXPECT_EQ(Element().GetPoolSelection(2), nullptr) << "no clip";
    EXPECT_FALSE(Controller().HasExtractionTimer());

    Element().SetPoolClip(2, SampleTest::MakeClip(folder, Sine(220.0, 8000, 8000), 8000, "p.wav"));
    // Reaches out in both directions: the end is cut from 12000 to 8000 and the upper frequency
    // from 9000 to 4000.
    Controller().ApplySelectionToPool(DSP::Region::MakeRectangle(4000, 12000, 100.0f, 9000.0f, 1.0f), 2);
    const auto applied = Element().GetPoolSelection(2);
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(applied->GetTimeRange(), (value_range<unsigned long long> {4000, 8000}));
    EXPECT_EQ(applied->GetFreqRange(), (value_range<float> {100.0f, 4000.0f}));
    // Cut to nothing: no selection, the whole sample.
    Controller().ApplySelectionToPool(DSP::Region::MakeRectangle(9000, 12000, 100.0f, 200.0f, 1.0f), 2);
    // The region starts at 9000, past the last frame. The selection applied before must go, not
    // stay.
    EXPECT_EQ(Element().GetPoolSelection(2), nullptr);
}

// One build is held and a second job waits when the root goes away. The running build must notice
// the cancel, and the waiting one must not start.
TEST_F(PoolSamplesTest, DestroyingTheRootMidBuildCancelsItAndHandsNothingOver)
{
    HeldBuilds held;
    Controller().ReplaceExtractionBuilder(held.Builder());
    Element().SetPoolClip(0, SampleTest::MakeClip(folder, Sine(220.0, 44100), 44100, "p.wav"));
    Controller().ApplySelectionToPool(DSP::Region::MakeRectangle(0, 20000, 50.0f, 5000.0f, 1.0f), 0);
    // Without this wait the root could go before the build has begun, and there would be nothing
    // to cancel.
    ASSERT_TRUE(held.WaitForStarts(1));
    Controller().ApplySelectionToPool(DSP::Region::MakeRectangle(0, 20000, 50.0f, 6000.0f, 2.0f), 0);
    Controller().SetView(nullptr);
    // Destroys the controllers. The counts are read straight afterwards, so the running build must
    // have ended by the time this returns.
    set.reset();
    // One and not two: the waiting job is dropped without reaching the builder.
    EXPECT_EQ(held.Cancelled(), 1);
    EXPECT_EQ(held.Started(), (std::vector<float> {1.0f}));
}

TEST_F(PoolSamplesTest, ClearingAPoolWithAFileIsAnUndoStep)
{
    Synth().LoadSampleFile(SampleTest::WriteWav(folder, "x.wav", {std::vector<float>(1000, 0.25f)}, 44100), 0);
    AttachView();
    // Forgets what loading and attaching the view logged, so the last entry belongs to the clear.
    log.clear();
    // Read after the load, which adds a step of its own.
    const size_t before = UndoSteps();
    Controller().ClearPoolSample(0);
    EXPECT_EQ(Element().GetPoolClip(0), nullptr);
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(log.back(), "relayout");
    Controller().ClearPoolSample(0);
    EXPECT_EQ(UndoSteps(), before + 1) << "nothing was there";
    EXPECT_EQ(Controller().CountLoadedPools(), 0u);
}

} // namespace
