// Layout files from an override folder: any bytes are applied to a small window tree without
// harm, and what is accepted writes out as a file that loads back to the same tree.
#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Layout.h"
#include "ui/core/PropertyTypes.h"
#include "ui/core/Window.h"

#include "support/FuzzCheck.h"
#include "support/OwnFontconfig.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class Box : public UI::Window {
public:
    Box(UI::Frame* frame, UI::Window* parent, const String& name) : Window(frame, parent, name)
    {
        AddProperty<String>("Caption", UI::PropertyType::kString, String());
        AddProperty<int>("Count", UI::PropertyType::kInt, 0);
    }
};

std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tree every run starts from: a root with two named children, one holding a grandchild.
struct Tree {
    explicit Tree(UI::Frame& frame) : root(new Box(&frame, nullptr, "Root"))
    {
        Box* a = new Box(&frame, root, "A");
        new Box(&frame, a, "Inner");
        new Box(&frame, root, "B");
    }
    ~Tree() { delete root; }
    Box* root;
};

// Loads the named layout from the folder into a fresh tree and writes it to out as "Fuzz".
std::string LoadAndSave(UI::Canvas& canvas, const std::filesystem::path& from, const std::filesystem::path& out)
{
    UI::Frame frame(&canvas);
    Tree tree(frame);
    Util::ResourceManager::Instance().SetOverride(String(from.string().c_str()));
    tree.root->LoadLayout("Fuzz");
    if (!UI::Layout::SaveToFile(String(out.string().c_str()), "UI/Layout/Fuzz.layout", &frame, tree.root, true))
        return std::string();
    std::string text = Slurp(out / "UI/Layout/Fuzz.layout");
    return text;
}

// What every input shares and no input changes: the canvas with its fonts (fontconfig started
// here, so its one-time tables are not taken for an input's leak) and the scratch folders, made
// once. Each input starts and ends with the folders empty of files.
struct Setup {
    Setup()
    {
        canvas.GetWindowFactory().Register<Box>("Box");
        {
            const UI::Frame first(&canvas); // the first frame gives the canvas its fonts
        }
        const char* tmp = std::getenv("VESK_TEST_TMP");
        scratch = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("layout-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(scratch);
        for (const char* folder : {"in", "one", "two"})
            std::filesystem::create_directories(scratch / folder / "UI/Layout");
    }
    ~Setup()
    {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
        std::filesystem::remove_all(fontconfig, ignored);
    }
    // Layout names are single path elements: every file a run writes is directly in UI/Layout.
    void Clear() const
    {
        for (const char* folder : {"in", "one", "two"})
            for (const auto& entry : std::filesystem::directory_iterator(scratch / folder / "UI/Layout"))
                std::filesystem::remove_all(entry.path());
    }
    // Before the canvas: fontconfig reads its configuration once.
    std::filesystem::path fontconfig = FuzzSupport::UseOwnFontconfig("layout-fuzz");
    UI::Canvas canvas {"LayoutFuzz", 0, 0, String(), "UI/Layout"};
    std::filesystem::path scratch;
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& setup = Shared();
    setup.Clear();
    std::ofstream(setup.scratch / "in/UI/Layout/Fuzz.layout", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    const std::string first = LoadAndSave(setup.canvas, setup.scratch / "in", setup.scratch / "one");
    const std::string second = LoadAndSave(setup.canvas, setup.scratch / "one", setup.scratch / "two");
    FUZZ_CHECK(!first.empty());
    FUZZ_CHECK(first == second);
    Util::ResourceManager::Instance().SetOverride({});
    setup.Clear();
    return 0;
}
