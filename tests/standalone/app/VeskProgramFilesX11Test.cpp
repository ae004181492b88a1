// Test labels: x11 jack editor slow
// The program's own files as a user meets them: the factory library and the LFO wavetables it
// ships, the library question at start and the file dialog that loads a sample.
#include "VeskProgramRig.h"

#include "kvbase/util/io/ConfigFile.h"
#include "ui/composite/FileExplorer.h"

#include <iterator>

namespace {

using namespace VeskProgramRig;

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// The drawn dialogs' buttons, in their windows' coordinates.
constexpr int kQuestionYesX = 242;                // the first of two message box buttons
constexpr int kDialogOkX = 470, kDialogOkY = 355; // Open / Choose
constexpr int kNameX = 200;                       // the name field, left of Open
// The chooser's folder list: its corner in the dialog, its rows and the rows it shows whole.
constexpr int kListLeft = 8, kListTop = 8, kListRow = 19, kListPage = 17;

bool HasXTest(Display* display)
{
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display, &event, &error, &major, &minor);
}

std::string Contents(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct VeskProgramFiles : VeskProgramRig::VeskProgram {
    void SetUp() override
    {
        VeskProgram::SetUp();
        // An empty home: nothing copied into the documents folder.
        fs::remove_all(scratch.path / "Documents");
        errorLog = scratch.path / "stderr.txt";
    }
    // The program alone in a folder of its own, with no library or wavetables beside it.
    void RunACopyOfTheProgram()
    {
        fs::create_directories(scratch.path / "bin");
        const fs::path copy = scratch.path / "bin" / "tolvane-vesk2";
        fs::copy_file(VESK_PROGRAM, copy, fs::copy_options::overwrite_existing);
        program = copy.string();
    }
    bool TutorialCheckRan()
    {
        ::setenv("VESK_REGISTRY", (scratch.path / "hive.sqlite3").c_str(), 1);
        const Util::ConfigFile settings(String("SOFTWARE\\Tolvane\\Vesk2"));
        return !settings.GetBool(String("SimpleTutorialShowAtStart"), true);
    }
    ::Window WaitForWindow(const std::string& title)
    {
        ::Window found = 0;
        TestSupport::Eventually([&] { return (found = ViewableWindow(user, DefaultRootWindow(user), title)) != 0; });
        return found;
    }
    // The pointer moved to a point of the screen: the top-level window there, if any.
    ::Window PointerTo(int rootX, int rootY)
    {
        XTestFakeMotionEvent(user, -1, rootX, rootY, CurrentTime);
        XSync(user, False);
        ::Window under = 0;
        EXPECT_TRUE(TestSupport::Eventually([&] {
            ::Window root = 0;
            int x = 0, y = 0, wx = 0, wy = 0;
            unsigned mask = 0;
            XQueryPointer(user, DefaultRootWindow(user), &root, &under, &x, &y, &wx, &wy, &mask);
            return x == rootX && y == rootY;
        }));
        return under;
    }
    void Press(KeySym sym)
    {
        const KeyCode key = XKeysymToKeycode(user, sym);
        XTestFakeKeyEvent(user, key, True, CurrentTime);
        XTestFakeKeyEvent(user, key, False, CurrentTime);
        XSync(user, False);
    }
    // The dialog's window once it has drawn itself.
    ::Window DrawnDialog(const std::string& title)
    {
        const ::Window dialog = WaitForWindow(title);
        if (dialog == 0)
            return 0;
        EXPECT_TRUE(TestSupport::Eventually([&] {
            const std::vector<uint32_t> pixels = CaptureX11Window(user, dialog, 0, 0, 520, 400);
            return std::set<uint32_t>(pixels.begin(), pixels.end()).size() > 4;
        }));
        return dialog;
    }
    // The library question at start answered Yes, once it has drawn itself: the drawn folder
    // chooser it opens, 0 (with the failure said) when either never shows.
    ::Window OpenTheLibraryChooser()
    {
        const ::Window question = WaitForWindow("Invalid Vesk Library");
        if (question == 0) {
            ADD_FAILURE() << "the question never showed; standard error:\n" << Contents(errorLog);
            return 0;
        }
        XWindowAttributes box {};
        if (!XGetWindowAttributes(user, question, &box)) {
            ADD_FAILURE() << "the question's window has no attributes";
            return 0;
        }
        EXPECT_TRUE(TestSupport::Eventually([&] {
            const std::vector<uint32_t> pixels = CaptureX11Window(user, question, 0, 0, box.width, box.height);
            return std::set<uint32_t>(pixels.begin(), pixels.end()).size() > 4;
        })) << "the question never drew itself";
        ClickX11Window(user, question, kQuestionYesX, box.height - 24);
        const ::Window chooser = DrawnDialog("Choose your Vesk library folder");
        if (chooser == 0)
            ADD_FAILURE() << "no folder chooser; standard error:\n" << Contents(errorLog);
        return chooser;
    }
    // The empty pool double-clicked: the synth controller's "Load Sample" dialog.
    ::Window OpenLoadSample(::Window window)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(user, window, DefaultRootWindow(user), 100, kMenuBand + 140, &rootX, &rootY, &child);
        XTestFakeMotionEvent(user, -1, rootX, rootY, CurrentTime);
        for (int click = 0; click < 2; ++click) {
            XTestFakeButtonEvent(user, 1, True, CurrentTime);
            XTestFakeButtonEvent(user, 1, False, CurrentTime);
        }
        XSync(user, False);
        return DrawnDialog("Load Sample");
    }
    bool Gone(const std::string& title)
    {
        return TestSupport::Eventually([&] { return ViewableWindow(user, DefaultRootWindow(user), title) == 0; });
    }
    // A short silent mono WAV file.
    void WriteWav(const fs::path& file)
    {
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        const auto word = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        constexpr uint32_t kFrames = 4410;
        out << "RIFF";
        word(36 + kFrames * 2, 4);
        out << "WAVEfmt ";
        word(16, 4), word(1, 2), word(1, 2), word(44100, 4), word(88200, 4), word(2, 2), word(16, 2);
        out << "data";
        word(kFrames * 2, 4);
        for (uint32_t i = 0; i < kFrames; ++i)
            word(static_cast<uint16_t>(static_cast<int16_t>((i % 100) * 100 - 5000)), 2);
    }
    static std::string Folder(const fs::path& path)
    {
        return (path.lexically_normal() / "").lexically_normal().string();
    }
    void Shoot(::Window window, int width, int height, const char* name)
    {
        const std::vector<uint32_t> pixels = CaptureX11Window(user, window, 0, 0, width, height);
        if (pixels.size() == static_cast<size_t>(width) * height) {
            EXPECT_FALSE(WriteScreenshotPng(pixels, width, height, name).empty());
        }
    }
};

// In a build tree the factory library lies beside the program: with nothing in the home folder
// the editor finds it, asks nothing, and goes on to its first start's tutorial.
TEST_F(VeskProgramFiles, AnEmptyHomeUsesTheFactoryLibraryBesideTheProgram)
{
    Start();
    const ::Window window = MainWindowPainted();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(TestSupport::Eventually([&] { return TutorialCheckRan(); }))
        << "the start-up check never reached the tutorial; standard error:\n"
        << Contents(errorLog);
    EXPECT_EQ(ViewableWindow(user, DefaultRootWindow(user), "Invalid Vesk Library"), 0u);
    EXPECT_EQ(Contents(errorLog).find("Invalid Vesk Library"), std::string::npos);
    Shoot(window, 1080, 630 + kMenuBand, "vesk-program-files-empty-home.png");
}

// Without a library anywhere (the program alone in a folder), Yes to the question opens the
// folder chooser; the folder chosen there is kept, so the next start asks nothing.
TEST_F(VeskProgramFiles, YesToTheLibraryQuestionOpensTheFolderChooserAndTheChoiceIsKept)
{
    ASSERT_TRUE(HasXTest(user));
    RunACopyOfTheProgram();
    pid_t first = Start();
    const ::Window chooser = OpenTheLibraryChooser();
    ASSERT_NE(chooser, 0u);
    Shoot(chooser, 520, 400, "vesk-program-files-library-chooser.png");
    // "Choose" with nothing typed takes the folder shown: the home folder.
    fs::create_directories(scratch.path / "Patches");
    ClickX11Window(user, chooser, kDialogOkX, kDialogOkY);
    EXPECT_TRUE(TestSupport::Eventually([&] { return !Setting("Library").empty(); }));
    EXPECT_EQ(fs::path(Setting("Library")).lexically_normal(), (scratch.path / "").lexically_normal());
    EXPECT_TRUE(TestSupport::Eventually([&] { return TutorialCheckRan(); }));
    ASSERT_EQ(::kill(first, SIGTERM), 0);
    ASSERT_EQ(Ended(first), 0);

    // The next start finds the kept folder and goes straight on to the tutorial (a first start's
    // again, which stores its unticked box).
    {
        ::setenv("VESK_REGISTRY", (scratch.path / "hive.sqlite3").c_str(), 1);
        Util::ConfigFile settings(String("SOFTWARE\\Tolvane\\Vesk2"));
        ASSERT_TRUE(settings.DeleteValue(String("SimpleTutorialShowAtStart")));
    }
    fs::remove(errorLog);
    pid_t second = Start();
    ASSERT_NE(MainWindowPainted(), 0u);
    EXPECT_TRUE(TestSupport::Eventually([&] { return TutorialCheckRan(); })) << "standard error:\n"
                                                                             << Contents(errorLog);
    EXPECT_EQ(Contents(errorLog).find("Invalid Vesk Library"), std::string::npos);
    ASSERT_EQ(::kill(second, SIGTERM), 0);
    EXPECT_EQ(Ended(second), 0);
}

// The empty pool's double-click opens the synth controller's drawn "Load Sample" dialog.
TEST_F(VeskProgramFiles, ADoubleClickOnTheEmptyPoolOpensTheLoadSampleDialog)
{
    ASSERT_TRUE(HasXTest(user));
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(user, window, DefaultRootWindow(user), 100, kMenuBand + 140, &rootX, &rootY, &child);
    XTestFakeMotionEvent(user, -1, rootX, rootY, CurrentTime);
    for (int click = 0; click < 2; ++click) {
        XTestFakeButtonEvent(user, 1, True, CurrentTime);
        XTestFakeButtonEvent(user, 1, False, CurrentTime);
    }
    XSync(user, False);
    const ::Window dialog = WaitForWindow("Load Sample");
    ASSERT_NE(dialog, 0u) << "no load dialog; standard error:\n" << Contents(errorLog);
    ASSERT_TRUE(TestSupport::Eventually([&] {
        const std::vector<uint32_t> pixels = CaptureX11Window(user, dialog, 0, 0, 520, 400);
        return std::set<uint32_t>(pixels.begin(), pixels.end()).size() > 4;
    }));
    Shoot(dialog, 520, 400, "vesk-program-files-load-dialog.png");
    // Cancel closes it and loads nothing.
    ClickX11Window(user, dialog, kDialogOkX, kDialogOkY + 26);
    EXPECT_TRUE(
        TestSupport::Eventually([&] { return ViewableWindow(user, DefaultRootWindow(user), "Load Sample") == 0; }));
    EXPECT_EQ(Setting("PoolAudioFileFolder"), "");
}

// The name field's text is what was typed the moment the typing ends: a file's whole path typed
// and then one Return, or one click on Open, loads it.
TEST_F(VeskProgramFiles, ATypedPathOpensWithOneReturnOrOneClickOnOpen)
{
    ASSERT_TRUE(HasXTest(user));
    for (const bool byReturn : {true, false}) {
        SCOPED_TRACE(byReturn ? "Return" : "Open");
        const fs::path tone = scratch.path / (byReturn ? "Typed" : "Clicked") / "typed-tone.wav";
        WriteWav(tone);
        const ::Window window = StartShown();
        ASSERT_NE(window, 0u);
        const ::Window dialog = OpenLoadSample(window);
        ASSERT_NE(dialog, 0u) << "no load dialog; standard error:\n" << Contents(errorLog);
        TypeInto(dialog, kNameX, kDialogOkY, tone.string());
        if (byReturn)
            Press(XK_Return);
        else
            ClickX11Window(user, dialog, kDialogOkX, kDialogOkY);
        EXPECT_TRUE(Gone("Load Sample")) << "the dialog stayed up";
        EXPECT_TRUE(TestSupport::Eventually([&] {
            return Setting("PoolAudioFileFolder") == Folder(tone.parent_path());
        })) << "the typed file was not loaded: "
            << Setting("PoolAudioFileFolder");
        ASSERT_EQ(::kill(children.back(), SIGTERM), 0);
        EXPECT_EQ(Ended(children.back()), 0);
    }
}

// Without a window manager nobody hands the keys out: the dialog takes them itself as it opens,
// so Escape, or Return in its typed name field, reaches it wherever the pointer is; once it
// closes, the keys are back in the editor's window.
TEST_F(VeskProgramFiles, TheLoadSampleDialogHasTheKeysWhereverThePointerIs)
{
    ASSERT_TRUE(HasXTest(user));
    struct Case {
        const char* what;
        bool typedPath;  // Return after a typed path, else Escape
        bool overEditor; // the pointer over the editor, else over no window at all
    };
    for (const Case& c : {Case {"Escape, the pointer over the editor", false, true},
                          Case {"Escape, the pointer over no window", false, false},
                          Case {"Return after a typed path, the pointer over no window", true, false}}) {
        SCOPED_TRACE(c.what);
        const fs::path tone = scratch.path / "Keys" / "keys-tone.wav";
        WriteWav(tone);
        const ::Window window = StartShown();
        ASSERT_NE(window, 0u);
        const ::Window dialog = OpenLoadSample(window);
        ASSERT_NE(dialog, 0u) << "no load dialog; standard error:\n" << Contents(errorLog);
        if (c.typedPath)
            TypeInto(dialog, kNameX, kDialogOkY, tone.string());
        // Off the dialog: the editor's top left corner, or the screen's far corner beside every window.
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(user, window, DefaultRootWindow(user), 4, kMenuBand + 4, &rootX, &rootY, &child);
        if (!c.overEditor) {
            rootX = DisplayWidth(user, DefaultScreen(user)) - 2;
            rootY = DisplayHeight(user, DefaultScreen(user)) - 2;
        }
        const ::Window under = PointerTo(rootX, rootY);
        ASSERT_NE(under, dialog);
        ASSERT_EQ(under == None, !c.overEditor) << "the pointer is not where the case puts it";
        Press(c.typedPath ? XK_Return : XK_Escape);
        EXPECT_TRUE(Gone("Load Sample")) << "the key did not reach the dialog";
        if (c.typedPath) {
            EXPECT_TRUE(TestSupport::Eventually([&] {
                return Setting("PoolAudioFileFolder") == Folder(tone.parent_path());
            })) << "the typed file was not loaded: "
                << Setting("PoolAudioFileFolder");
        } else {
            EXPECT_EQ(Setting("PoolAudioFileFolder"), "");
        }
        // The keys back in the main window (on it or a window inside it), not left to the pointer.
        EXPECT_TRUE(TestSupport::Eventually([&] { return FocusInside(window, true); }))
            << "the keys did not go back to the editor's window";
        ASSERT_EQ(::kill(children.back(), SIGTERM), 0);
        EXPECT_EQ(Ended(children.back()), 0);
    }
}

// The library folder chooser, opened from the question at start, takes the keys too: Escape with
// the pointer over no window cancels it and keeps no folder.
TEST_F(VeskProgramFiles, TheLibraryChooserHasTheKeysWithThePointerElsewhere)
{
    ASSERT_TRUE(HasXTest(user));
    RunACopyOfTheProgram();
    pid_t first = Start();
    const ::Window chooser = OpenTheLibraryChooser();
    ASSERT_NE(chooser, 0u);
    ASSERT_EQ(PointerTo(DisplayWidth(user, DefaultScreen(user)) - 2, DisplayHeight(user, DefaultScreen(user)) - 2), 0u)
        << "a window covers the screen's far corner";
    Press(XK_Escape);
    EXPECT_TRUE(Gone("Choose your Vesk library folder")) << "Escape did not reach the chooser";
    EXPECT_EQ(Setting("Library"), "");
    ASSERT_EQ(::kill(first, SIGTERM), 0);
    EXPECT_EQ(Ended(first), 0);
}

// A file picked inside an opened sub-folder of the dialog's list opens from that sub-folder.
TEST_F(VeskProgramFiles, AFileInAnOpenedSubfolderOpens)
{
    ASSERT_TRUE(HasXTest(user));
    const fs::path tone = scratch.path / "Samples" / "Inner" / "inner-tone.wav";
    WriteWav(tone);
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    const ::Window dialog = OpenLoadSample(window);
    ASSERT_NE(dialog, 0u) << "no load dialog; standard error:\n" << Contents(errorLog);
    // Typed, a folder is gone to: its one sub-folder is the list's first row.
    const auto rows = [&] { return CaptureX11Window(user, dialog, 8, 8, 504, 40); };
    const std::vector<uint32_t> before = rows();
    TypeInto(dialog, kNameX, kDialogOkY, (scratch.path / "Samples").string());
    Press(XK_Return);
    ASSERT_TRUE(TestSupport::Eventually([&] { return rows() != before; })) << "the typed folder was not shown";
    const std::vector<uint32_t> closed = rows();
    // The first row's arrow opens the sub-folder; its file is the second row.
    ClickX11Window(user, dialog, 8 + 5, 8 + 9);
    ASSERT_TRUE(TestSupport::Eventually([&] { return rows() != closed; })) << "the arrow did not open the folder";
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(user, dialog, DefaultRootWindow(user), 8 + 120, 8 + 19 + 9, &rootX, &rootY, &child);
    XTestFakeMotionEvent(user, -1, rootX, rootY, CurrentTime);
    for (int click = 0; click < 2; ++click) {
        XTestFakeButtonEvent(user, 1, True, CurrentTime);
        XTestFakeButtonEvent(user, 1, False, CurrentTime);
    }
    XSync(user, False);
    EXPECT_TRUE(Gone("Load Sample")) << "the double-clicked file did not open";
    EXPECT_TRUE(TestSupport::Eventually([&] { return Setting("PoolAudioFileFolder") == Folder(tone.parent_path()); }))
        << "the file in the sub-folder was not loaded: " << Setting("PoolAudioFileFolder");
}

// The library folder chooser takes a typed folder with one Return, not the folder it shows.
TEST_F(VeskProgramFiles, TheLibraryChooserTakesATypedFolder)
{
    ASSERT_TRUE(HasXTest(user));
    RunACopyOfTheProgram();
    const fs::path library = scratch.path / "My Library";
    fs::create_directories(library / "Patches");
    pid_t first = Start();
    const ::Window chooser = OpenTheLibraryChooser();
    ASSERT_NE(chooser, 0u);
    TypeInto(chooser, kNameX, kDialogOkY, library.string());
    Press(XK_Return);
    EXPECT_TRUE(TestSupport::Eventually([&] { return !Setting("Library").empty(); })) << "one Return chose nothing";
    EXPECT_EQ(fs::path(Setting("Library")).lexically_normal(), (library / "").lexically_normal());
    ASSERT_EQ(::kill(first, SIGTERM), 0);
    EXPECT_EQ(Ended(first), 0);
}

// The home holds nothing of the user's: the chooser still lists the file system from its top,
// with the home opened and chosen, so that the user goes up out of it to any other folder. Here:
// the home's arrow closes it, and the folder beside it is clicked and chosen.
TEST_F(VeskProgramFiles, TheLibraryChooserReachesAFolderOutsideAFreshHome)
{
    ASSERT_TRUE(HasXTest(user));
    RunACopyOfTheProgram();
    // Right after the home in the list: its name and more, and nothing else of that start.
    const fs::path beside = scratch.path.parent_path() / (scratch.path.filename().string() + "-x");
    fs::create_directories(beside);
    struct Remove {
        fs::path path;
        ~Remove() { fs::remove_all(path); }
    } removeBeside {beside};
    pid_t first = Start();
    const ::Window chooser = OpenTheLibraryChooser();
    ASSERT_NE(chooser, 0u);
    Shoot(chooser, 520, 400, "vesk-program-files-chooser-from-the-top.png");

    // Where the rows are: the same tree read as the chooser reads it, the home opened and shown
    // on the last whole row when it lies further down.
    UI::FileExplorer tree;
    tree.options.foldersOnly = true;
    tree.maximumDepth = 4096;
    tree.SetRootFolder(String("/"));
    std::vector<String> opened;
    const String home(scratch.path.c_str());
    ASSERT_TRUE(tree.OpenTo(home, opened));
    tree.ToggleExpanded(home);
    std::vector<UI::FileExplorerRow> rows;
    tree.BuildRows(rows);
    const auto row = [&](const fs::path& path) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (std::string(rows[i].path.CStr()) == path.string())
                return int(i);
        return -1;
    };
    const int homeRow = row(scratch.path), besideRow = row(beside);
    ASSERT_GE(homeRow, 0);
    ASSERT_EQ(besideRow, homeRow + 1);
    const int homeSlot = std::min(homeRow, kListPage - 1);
    const int depth = int(std::distance(scratch.path.begin(), scratch.path.end())) - 1;
    // The home's arrow, then the row below it (the partly shown one under the last whole row).
    const std::vector<uint32_t> before = CaptureX11Window(user, chooser, 0, 0, 520, 400);
    ClickX11Window(user, chooser, kListLeft + (depth - 1) * 13 + 6, kListTop + homeSlot * kListRow + kListRow / 2);
    ClickX11Window(user, chooser, kListLeft + 200, kListTop + (homeSlot + 1) * kListRow + 4);
    EXPECT_TRUE(TestSupport::Eventually([&] { return CaptureX11Window(user, chooser, 0, 0, 520, 400) != before; }));
    Shoot(chooser, 520, 400, "vesk-program-files-chooser-outside-the-home.png");
    ClickX11Window(user, chooser, kDialogOkX, kDialogOkY);
    EXPECT_TRUE(TestSupport::Eventually([&] { return !Setting("Library").empty(); }));
    EXPECT_EQ(fs::path(Setting("Library")).lexically_normal(), (beside / "").lexically_normal());
    ASSERT_EQ(::kill(first, SIGTERM), 0);
    EXPECT_EQ(Ended(first), 0);
}

} // namespace
