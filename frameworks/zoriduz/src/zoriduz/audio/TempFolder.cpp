/*
 * Creates or reuses one folder per effective user, then judges what actually stands at that path
 * before returning it.
 */
#include "zoriduz/audio/TempFolder.h"

#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/SpecialFolders.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmar {

String PrivateTempFolder(const String& tempFolder, int* error)
{
    const auto fail = [error](int code) {
        if (error)
            *error = code;
        return String();
    };
    // Never the process's current folder: a host's is not ours to write in.
    const String base = Util::Path::AsFolder(tempFolder.IsEmpty() ? Util::SpecialFolders::GetTemp() : tempFolder);
    const String folder = Util::Path::AsFolder(base + String("Velmar-%1").ArgUInt(::geteuid()));
    const String native = Util::Path::ToNative(folder);
    // EEXIST is no failure here, because an existing entry still has to pass the checks below.
    if (::mkdir(native.CStr(), 0700) != 0 && errno != EEXIST)
        return fail(errno);
    struct stat info {};
    // lstat describes a link itself, so a link to a directory fails S_ISDIR.
    if (::lstat(native.CStr(), &info) != 0)
        return fail(errno);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return fail(EPERM);
    // Mode 0755, for example, leaves 055 here and is tightened to 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(native.CStr(), 0700) != 0)
        return fail(errno);
    return folder;
}

} // namespace Velmar
