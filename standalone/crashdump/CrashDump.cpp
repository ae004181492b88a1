// tolvane-crash-dump: started by a crashed program's signal handler, which waits for it. Walks
// every thread's stack of the stopped process, writes the dump "<id>.dmp" and the crash
// configuration "Config-XXXXXX" into the dump folder and starts the crash reporter with the
// configuration's path. Exits 0 only when the reporter was started.
//   tolvane-crash-dump PID THREAD SIGNAL DUMP-FOLDER REPORTER [KEY VALUE]...
#include "standalone/crash/CrashConfigRecord.h"

#include <elfutils/libdwfl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Walk {
    Dwfl* dwfl;
    std::string text;
};

int OnFrame(Dwfl_Frame* frame, void* arg)
{
    auto& walk = *static_cast<Walk*>(arg);
    Dwarf_Addr pc = 0;
    bool activation = false;
    if (!dwfl_frame_pc(frame, &pc, &activation))
        return DWARF_CB_ABORT;
    // A return address points after the call; its caller's line is one byte earlier.
    const Dwarf_Addr lookup = activation ? pc : pc - 1;
    char line[512];
    const char* symbol = nullptr;
    const char* module = nullptr;
    GElf_Off offset = 0;
    if (Dwfl_Module* m = dwfl_addrmodule(walk.dwfl, lookup)) {
        module = dwfl_module_info(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        GElf_Sym sym;
        symbol = dwfl_module_addrinfo(m, lookup, &offset, &sym, nullptr, nullptr, nullptr);
    }
    std::snprintf(line, sizeof line, "  0x%016" PRIx64 " %s+0x%" PRIx64 " (%s)\n", static_cast<uint64_t>(pc),
                  symbol != nullptr ? symbol : "?", static_cast<uint64_t>(offset), module != nullptr ? module : "?");
    walk.text += line;
    return DWARF_CB_OK;
}

int OnThread(Dwfl_Thread* thread, void* arg)
{
    auto& walk = *static_cast<Walk*>(arg);
    walk.text += "\nthread " + std::to_string(dwfl_thread_tid(thread)) + ":\n";
    if (dwfl_thread_getframes(thread, OnFrame, arg) != 0)
        walk.text += std::string("  (walk ended: ") + dwfl_errmsg(-1) + ")\n";
    return DWARF_CB_OK;
}

// Every thread's frames of the stopped process, or why they could not be read.
std::string WalkStacks(pid_t pid)
{
    static char* debuginfoPath = nullptr;
    static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                             &debuginfoPath};
    Dwfl* dwfl = dwfl_begin(&callbacks);
    if (dwfl == nullptr)
        return "stacks unavailable: " + std::string(dwfl_errmsg(-1)) + "\n";
    Walk walk {dwfl, {}};
    if (dwfl_linux_proc_report(dwfl, pid) != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0 ||
        dwfl_linux_proc_attach(dwfl, pid, false) != 0)
        walk.text = "stacks unavailable: " + std::string(dwfl_errmsg(-1)) + "\n";
    else if (dwfl_getthreads(dwfl, OnThread, &walk) != 0)
        walk.text += std::string("(thread list ended: ") + dwfl_errmsg(-1) + ")\n";
    dwfl_end(dwfl);
    return walk.text;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = CrashConfig::WriteAll(fd, text.data(), text.size());
    return ::close(fd) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6 || (argc - 6) % 2 != 0) {
        std::fprintf(stderr, "usage: %s PID THREAD SIGNAL DUMP-FOLDER REPORTER [KEY VALUE]...\n", argv[0]);
        return 2;
    }
    const pid_t pid = static_cast<pid_t>(std::atol(argv[1]));
    const std::string folder = argv[4];
    const std::string reporter = argv[5];

    uuid_t uuid;
    uuid_generate(uuid);
    char id[37];
    uuid_unparse_lower(uuid, id);
    const std::string dump = std::string("Crash report\nprocess ") + argv[1] + ", signal " + argv[3] + " in thread " +
                             argv[2] + "\n" + WalkStacks(pid);
    if (!WriteFile(folder + id + ".dmp", dump))
        return 1;

    std::string configPath = folder + "Config-XXXXXX";
    const int fd = ::mkstemp(configPath.data());
    if (fd < 0)
        return 1;
    bool ok = true;
    for (int i = 6; i + 1 < argc; i += 2) {
        ok = ok && CrashConfig::WriteRecord(fd, argv[i], argv[i + 1]);
        if (std::strcmp(argv[i], "BreakpadURL") == 0)
            ok = ok && CrashConfig::WriteRecord(fd, "MinidumpDir", folder.c_str()) &&
                 CrashConfig::WriteRecord(fd, "MinidumpID", id);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        return 1; // the reporter is not started; the file stays

    // No shell: the reporter gets exactly the configuration's path.
    char* const arguments[] = {const_cast<char*>(reporter.c_str()), configPath.data(), nullptr};
    pid_t started = 0;
    const int failed = ::posix_spawn(&started, reporter.c_str(), nullptr, nullptr, arguments, environ);
    if (failed != 0) {
        std::fprintf(stderr, "%s: cannot start the crash reporter %s: %s (the report stays in %s)\n", argv[0],
                     reporter.c_str(), std::strerror(failed), configPath.c_str());
        return 1;
    }
    return 0;
}
