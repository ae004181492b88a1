/*
 * Works out where an instance keeps its data, cache, history and help files, opens the help, and
 * applies the override of the resource folder. The data and cache getters share one helper that
 * joins a base folder with the maker's and product's names and tries to create the result. Setting
 * an override path stores it, then applies it: the resource manager is pointed at the folder, and
 * the files listed there go to the window side for watching. When one of them changes, the host
 * gets a reinstantiation message on the UI side.
 */
#include "plugincore/Plugin.h"

#include "plugincore/PluginCreationRecord.h"
#include "plugincore/PluginDefinition.h"

#include "kvbase/util/DocumentOpener.h"
#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ConfigFileString.h"
#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/io/SpecialFolders.h"
#include "kvbase/util/text/Translation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kReinstantiateMessage = 0x800523BBu;
constexpr int kWatchIntervalMs = 100;
// A list of file names; anything larger is not one.
constexpr off_t kMaxListBytes = 64 * 1024;

// The list file's lines. A FIFO or device there would block the UI thread, so only a
// regular file is read, without waiting; an oversized one gives no lines.
std::vector<String> ReadListFile(const String& path)
{
    std::vector<String> lines;
    const int fd = ::open(path.CStr(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return lines;
    struct stat status {};
    std::vector<char> bytes;
    // The type and size are taken from the open descriptor, not the path, so the file checked is
    // the file read even if the path is replaced meanwhile.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMaxListBytes) {
        bytes.resize(static_cast<size_t>(status.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            // Zero means the file shrank after fstat; an error ends the loop too. What was read so
            // far is kept.
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        // Cuts off the zero bytes that a short read left at the end.
        bytes.resize(done);
    }
    ::close(fd);
    // Runs of CR and LF separate lines, so empty lines vanish.
    auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    for (auto it = bytes.begin(); it != bytes.end();) {
        const auto stop = std::find_if(it, bytes.end(), isBreak);
        // With "a\r\n\nb" the first stop gives "a"; the next two breaks find it == stop and add
        // nothing; then "b" runs to the end.
        if (stop != it)
            lines.emplace_back(&*it, static_cast<unsigned>(stop - it));
        it = stop == bytes.end() ? stop : stop + 1;
    }
    return lines;
}

} // namespace

String Plugin::GetLanguage()
{
    const String language = settings_->GetString(String("Lang"), GetDefaultLanguageCode());
    // A stored code whose index is 7 or more falls back to the default. The setting itself is not
    // rewritten.
    return Language::GetLanguageIndex(language) < 7 ? language : GetDefaultLanguageCode();
}

namespace {

// "<base><maker>/<product>/", made when missing.
String ProductFolder(const String& base, const PluginDefinition& d)
{
    // No separator stands between %1 and %2, so base must bring its own: "/a/" with maker M and
    // product P gives "/a/M/P".
    const String folder = Util::Path::AsFolder(
        String("%1%2/%3").Arg(base).Arg(d.GetManufacturerName()).Arg(d.GetShortName()));
    try {
        if (!Util::Dir::Exists(folder))
            Util::Dir::Create(folder, true);
    } catch (const Util::Exception::FileIO&) {
        // The path is still the one to use; whoever writes there reports the failure.
    }
    return folder;
}

} // namespace

String Plugin::GetDataFolder()
{
    return ProductFolder(Util::SpecialFolders::GetAppData(), GetDefinition());
}

String Plugin::GetStringWidthCacheFolder()
{
    return ProductFolder(Util::SpecialFolders::GetCache(), GetDefinition());
}

String Plugin::GetHistoryFilePath()
{
    return Util::Path::Combine(GetDataFolder(), String("Kv%1.hst").Arg(GetDefinition().GetShortName()));
}

String Plugin::GetHelpFilePath()
{
    const PluginDefinition& d = GetDefinition();
    // A full path from the definition wins; the file name, the language and the install folder
    // count only without one.
    if (const String path = d.GetHelpFilePath(); !path.IsEmpty())
        return Util::Path::Normalize(path);
    String name = d.GetHelpFileName();
    if (name.IndexOfString("%LANGUAGE").IsValid())
        name = ExpandHelpFileName(name, GetLanguage());
    // An empty path tells OpenHelp that there is no help file.
    if (name.IsEmpty())
        return {};
    const String fallback = String("%1/%2/%3")
                                .Arg(Util::SpecialFolders::GetProgramFiles())
                                .Arg(d.GetManufacturerName())
                                .Arg(d.GetShortName());
    const String install = settings_->GetString(String("InstallPath"), fallback);
    return Util::Path::Combine(Util::Path::AsFolder(install), name);
}

String Plugin::ExpandHelpFileName(const String& name, const String& language)
{
    return name.Replace(String("%LANGUAGE"), language);
}

bool Plugin::OpenHelp(checked_value<uint32_t> contextId, unsigned count, const Util::HelpContext* table)
{
    const String path = GetHelpFilePath();
    if (!path.IsEmpty() && Util::File::Exists(path))
        return Util::OpenDocument(path, contextId, count, table);
    // Told over the editor's window; without one nothing is shown.
    if (const uint64_t window = editorWindow_.load(); window != 0 && editorHost_)
        editorHost_->ShowErrorMessage(window, String("Help Not Found"),
                                      String("The help file (%1) was not found. Please reinstall %2 in order to "
                                             "access its help file.")
                                          .Arg(path)
                                          .Arg(GetDefinition().GetProductName()));
    return false;
}

String Plugin::GetVersionText(bool multiLine)
{
    const PluginDefinition& d = GetDefinition();
    // Version 1.2 with build 34 gives "v1.2.34.LINUX." and the format code; in the multi-line form
    // a line break replaces the dot after 34.
    return String("v%1.%2").Arg(d.GetVersionString()).ArgInt(d.GetBuildNumber()) + String(multiLine ? "\n" : ".") +
           String("LINUX.") + GetHostFormatCode();
}

String Plugin::ResourceOverride() const
{
    // A missing holder and an empty path read the same: no override.
    return resourceOverride_ ? resourceOverride_->Get() : String();
}

void Plugin::ApplyResourceOverride()
{
    Util::ResourceManager& resources = Util::ResourceManager::Instance();
    if (!ResourceOverride().IsEmpty())
        resources.SetOverride(Util::Path::AsFolder(ResourceOverride()));
    else
        resources.SetOverride(checked_value<String>());
    // The watcher's timer is a window: the window side makes and lets it go on its thread.
    if (editorHost_)
        editorHost_->StopWatchingFiles();
    // The old watch has ended by now, so clearing the override also stops the watching.
    if (!resources.IsOverrideEnabled())
        return;
    try {
        const String folder = resources.GetOverrideFolder();
        std::vector<String> paths;
        for (const String& line : ReadListFile(Util::Path::Combine(folder, String("reinstantiate.txt"))))
            paths.push_back(Util::Path::Combine(folder, line));
        // The callback keeps a bare this, so the watch has to end before the instance does. A
        // missing or empty list still gets here, with no paths.
        if (editorHost_)
            editorHost_->WatchFiles(kWatchIntervalMs, paths, [this](const String&) { RequestReinstantiation(); });
    } catch (const Util::Exception::FileIO&) {
        if (editorHost_)
            editorHost_->StopWatchingFiles();
    }
}

void Plugin::SetResourceOverridePath(const std::optional<String>& path)
{
    // No path becomes an empty string, which ApplyResourceOverride takes as clearing the override.
    const String folder = path ? Util::Path::ToNativeFolder(*path) : String();
    if (resourceOverride_)
        resourceOverride_->Set(folder);
    // Holder and setting are written before the apply step, because that step reads the path back
    // from the holder, not from its caller.
    settings_->SetString(String("ResourceOverridePath"), folder);
    ApplyResourceOverride();
}

void Plugin::RequestReinstantiation()
{
    SendHostMessage(PluginSide::UI, kReinstantiateMessage, 0, 0);
}
