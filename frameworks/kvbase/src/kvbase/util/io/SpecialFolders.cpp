#include "kvbase/util/io/SpecialFolders.h"

#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/Path.h"
#include "platform/os/SpecialFolders.h"

namespace Util::SpecialFolders {

namespace {

// The longest module or temporary folder name accepted, in bytes.
constexpr std::size_t kMaxNameLength = 4095;

String FromStd(const std::string& text)
{
    return String(text.c_str(), static_cast<unsigned>(text.size()));
}

String ModuleFolderOf(const std::string& file)
{
    std::size_t separator = file.find_last_of('/');
    if (separator == std::string::npos)
        return String("./");
    return FromStd(file.substr(0, separator + 1));
}

} // namespace

String GetDocuments()
{
    if (auto documents = Platform::Os::DocumentsFolder())
        return Path::AsFolder(FromStd(*documents));
    for (const char* candidate : {"~/My Documents/", "~/Documents/"}) {
        String folder = Path::AsFolder(String(candidate));
        if (Dir::Exists(folder))
            return folder;
    }
    return String();
}

std::vector<String> GetFonts()
{
    std::vector<String> folders;
    for (const auto& folder : Platform::Os::FontFolders())
        folders.push_back(Path::AsFolder(FromStd(folder)));
    if (folders.empty())
        folders.push_back(Path::AsFolder(String("/usr/share/fonts")));
    return folders;
}

String GetModuleFolder(const void* addressInModule)
{
    auto file = addressInModule ? Platform::Os::ModulePath(addressInModule, kMaxNameLength)
                                : Platform::Os::ExecutablePath(kMaxNameLength);
    if (!file)
        return String("./");
    return ModuleFolderOf(*file);
}

String GetTemp()
{
    auto temp = Platform::Os::TempFolder();
    if (!temp || temp->empty() || temp->size() > kMaxNameLength)
        return Path::AsFolder(String("./"));
    return Path::AsFolder(FromStd(*temp));
}

String GetAppData()
{
    if (auto data = Platform::Os::UserDataFolder())
        return Path::AsFolder(FromStd(*data));
    return Path::AsFolder(String("~/.local/share"));
}

String GetCache()
{
    if (auto cache = Platform::Os::UserCacheFolder())
        return Path::AsFolder(FromStd(*cache));
    return Path::AsFolder(String("~/.cache"));
}

String GetCrashReports()
{
    if (auto state = Platform::Os::UserStateFolder())
        return Path::AsFolder(FromStd(*state + "/Tolvane/CrashReports"));
    return String();
}

String GetProgramFiles()
{
    return Path::AsFolder(FromStd(Platform::Os::ProgramFilesFolder()));
}

} // namespace Util::SpecialFolders
