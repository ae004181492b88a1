// Layout files from an override folder: any bytes are applied to a small window tree without
// harm, and what is accepted writes out as a file that loads back to the same tree.
#include "kvbase/util/ResourceManager.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Layout.h"
#include "ui/core/PropertyTypes.h"
#include "ui/core/Window.h"

#include "support/FuzzCheck.h"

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

std::filesystem::path Scratch()
{
    const char* tmp = std::getenv("VESK_TEST_TMP");
    return std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("layout-fuzz-" + std::to_string(::getpid()));
}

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

// Loads the named layout from the folder into a fresh tree and writes it to out as "Out".
std::string LoadAndSave(UI::Canvas& canvas, const std::filesystem::path& from, const std::filesystem::path& out)
{
    UI::Frame frame(&canvas);
    Tree tree(frame);
    Util::ResourceManager::Instance().SetOverride(String(from.string().c_str()));
    tree.root->LoadLayout("Fuzz");
    std::filesystem::create_directories(out / "UI/Layout");
    if (!UI::Layout::SaveToFile(String(out.string().c_str()), "UI/Layout/Fuzz.layout", &frame, tree.root, true))
        return std::string();
    std::string text = Slurp(out / "UI/Layout/Fuzz.layout");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static UI::Canvas canvas("LayoutFuzz", 0, 0, String(), "UI/Layout");
    static const bool registered = canvas.GetWindowFactory().Register<Box>("Box");
    (void)registered;
    const std::filesystem::path scratch = Scratch();
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "in/UI/Layout");
    std::ofstream(scratch / "in/UI/Layout/Fuzz.layout", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    const std::string first = LoadAndSave(canvas, scratch / "in", scratch / "one");
    const std::string second = LoadAndSave(canvas, scratch / "one", scratch / "two");
    FUZZ_CHECK(!first.empty());
    FUZZ_CHECK(first == second);
    Util::ResourceManager::Instance().SetOverride({});
    std::filesystem::remove_all(scratch);
    return 0;
}
