/*
 * Creates, recognises and removes the folders that presets are stored in, and writes and copies
 * the files inside them. A bundle holds marker files under "Contents", the patch's content file
 * and, where needed, "Desktop.ini" and "Samples". Text files and copies are written under a
 * temporary name beside the target and then moved onto it, so a write that fails midway does not
 * leave a partial target. RemoveBundle lets file errors through to its caller, while the functions
 * that write or test a bundle catch them.
 */
#include "vesk/controllers/PresetController.h"

#include "plugincore/preset/PresetFileBase.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace UI {

namespace {

// The package description: CR LF between lines, none after the last.
const char* const kInfoPlist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                               "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n"
                               "<plist version=\"1.0\">\r\n"
                               "<dict>\r\n"
                               "<key>CFBundleDevelopmentRegion</key>\r\n"
                               "<string>English</string>\r\n"
                               "<key>CFBundleGetInfoString</key>\r\n"
                               "<string>Vesk Preset File Version 1.0</string>\r\n"
                               "<key>CFBundleInfoDictionaryVersion</key>\r\n"
                               "<string>6.0</string>\r\n"
                               "<key>CFBundlePackageType</key>\r\n"
                               "<string>Vesk</string>\r\n"
                               "<key>CFBundleSignature</key>\r\n"
                               "<string>Kvmr</string>\r\n"
                               "<key>CFBundleVersion</key>\r\n"
                               "<string>1.0</string>\r\n"
                               "</dict>\r\n"
                               "</plist>";

// The same type and signature as in the property list above, "Vesk" and "Kvmr", run together; a
// change to one has to be made in both. IsBundleFolder looks only for the file's presence, not its
// text.
const char* const kPkgInfo = "VeskKvmr";

// The icon path is the installation's Windows program, written as the shell
// of that system expects it.
const char* const kDesktopIni = "[.ShellClassInfo]\r\n"
                                "ConfirmFileOp=0\r\n"
                                "NoSharing=0\r\n"
                                "IconFile=ICONPATH\r\n"
                                "IconIndex=1\r\n";

constexpr size_t kCopyChunk = 2048;

// An absent file is skipped, so a bundle that lacks some of its pieces can still be removed.
void RemoveFileIfThere(const String& path)
{
    if (Util::File::Exists(path))
        Util::File(path).Remove(true);
}

void RemoveFolderIfThere(const String& path)
{
    if (Util::Dir::Exists(path))
        Util::Dir::Remove(path);
}

} // namespace

// Both separators are refused on every platform. "A/B" fails, while "a..b" passes, because dots
// matter only when they are the whole name.
bool PresetController::IsValidPresetName(const String& name)
{
    if (name.IsEmpty() || name == "." || name == "..")
        return false;
    const char* text = name.CStr();
    return std::none_of(text, text + name.Length(), [](char c) { return c == '/' || c == '\\'; });
}

bool PresetController::IsBundleFolder(const String& folder)
{
    try {
        if (!Util::Dir::Exists(folder))
            return false;
        const String bundle = Util::Path::ToNativeFolder(folder);
        // Either mark is enough: a content file, or the marker file that CreateBundle writes
        // before any patch is there.
        return !FindContentFile(bundle).IsEmpty() || Util::File::Exists(bundle + "Contents/PkgInfo");
    } catch (const Exception::Base&) {
        return false;
    }
}

bool PresetController::WriteTextFile(const String& path, const String& text)
{
    // Written beside the target and renamed over it: a failed write leaves the old file whole.
    const String temporary = path + ".writing";
    try {
        Util::File file(temporary);
        file.Open(Util::File::OpenWrite | Util::File::OpenTruncate | Util::File::OpenBinary);
        file.Write(text.CStr(), text.Length());
        // Closed before the move, so that the finished file is what takes over the target's name.
        file.Close();
        Util::File::Move(temporary, path);
        return true;
    } catch (const Exception::Base&) {
        // The cleanup can fail as well; its error is dropped so that the caller gets false and not
        // an exception.
        try {
            RemoveFileIfThere(temporary);
        } catch (const Exception::Base&) {
        }
        return false;
    }
}

bool PresetController::CreateBundle(const String& bundleFolder, const String& contentsFolder)
{
    try {
        Util::Dir::Create(bundleFolder, true);
        Util::Dir::Create(contentsFolder, true);
        // The system-folder and hidden attributes have no meaning here.
        const String contents = Util::Path::ToNativeFolder(contentsFolder);
        // WriteTextFile reports failure as false; throwing here brings each failed step to the one
        // handler below. Folders and files made before the failure stay.
        if (!WriteTextFile(contents + "Info.plist", String(kInfoPlist)))
            KV_THROW(Exception::Base(String("Could not create Info.plist")));
        if (!WriteTextFile(contents + "PkgInfo", String(kPkgInfo)))
            KV_THROW(Exception::Base(String("Could not create PkgInfo")));
        const String icon = Util::Path::ToNativeFolder(bundleFolder) + "Desktop.ini";
        const String install = editorSettings_ ? editorSettings_->GetString(String("InstallPath"), String()) : String();
        // An existing "Desktop.ini" is kept, while the two marker files above are written again on
        // each call.
        if (!Util::File::Exists(icon) && !install.IsEmpty()) {
            // An InstallPath of D:\Apps replaces ICONPATH with a path that begins with
            // D:\Apps\win32.
            const String text = String(kDesktopIni).Replace(String("ICONPATH"), install + "\\win32\\Tolvane Vesk.exe");
            if (!WriteTextFile(icon, text))
                KV_THROW(Exception::Base(String("Could not create Desktop.ini")));
        }
        return true;
    } catch (const Exception::Base&) {
        return false;
    }
}

void PresetController::CopyFile(const String& source, const String& destination)
{
    // Nothing to do when both paths name the same file; they are compared in native form.
    if (Util::Path::ToNative(source) == Util::Path::ToNative(destination))
        return;
    const String temporary = destination + ".copying";
    try {
        const String parent = Util::Path::GetParent(destination);
        if (!Util::Dir::Exists(parent))
            Util::Dir::Create(parent, false);
        Util::File in(source);
        in.Open(Util::File::OpenRead | Util::File::OpenBinary);
        Util::File out(temporary);
        out.Open(Util::File::OpenWrite | Util::File::OpenTruncate | Util::File::OpenBinary);
        std::array<uint8_t, kCopyChunk> chunk;
        // The size is read once, and the last chunk is cut to what is left, so Read is not asked
        // for more than that: 5000 bytes go as 2048, 2048 and 904.
        for (uint64_t left = in.GetBytesRemaining().ValueOr(0); left > 0;) {
            const size_t count = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
            in.Read(chunk.data(), count);
            out.Write(chunk.data(), count);
            left -= count;
        }
        out.Close();
        in.Close();
        // The destination is first touched here, after both files are closed; an error before this
        // point leaves an earlier file there as it was.
        Util::File::Move(temporary, destination);
    } catch (const Exception::Base&) {
        try {
            RemoveFileIfThere(temporary);
        } catch (const Exception::Base&) {
        }
    }
}

// Works from the inside out: known files go before the folder that holds them, and the bundle
// folder goes last. An error ends the work at that step, with the later pieces still in place.
void PresetController::RemoveBundle(const String& bundleFolder, Preset::PresetFileBase& file)
{
    const String bundle = Util::Path::ToNativeFolder(bundleFolder);
    RemoveFileIfThere(bundle + "Desktop.ini");
    RemoveFileIfThere(bundle + "Contents/Info.plist");
    RemoveFileIfThere(bundle + "Contents/PkgInfo");
    RemoveFolderIfThere(bundle + "Contents");
    const String samples = bundle + "Samples";
    if (Util::Dir::Exists(samples)) {
        std::vector<String> names;
        Util::Dir::ListFiles(samples, names);
        for (const String& name : names)
            RemoveFileIfThere(samples + "/" + name);
        RemoveFolderIfThere(samples);
    }
    // The preset removes its own content file, whose name may differ from the usual one, so it is
    // not listed among the fixed names above.
    file.Remove();
    Util::Dir::Remove(bundle);
}

} // namespace UI
