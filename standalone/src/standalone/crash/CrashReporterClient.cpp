/*
 * Catches fatal signals, has a separate helper process report the crash, and carries recovery
 * settings over to the next start. Construction reads the settings and applies the keys left by an
 * earlier crash; the first RegisterThread call installs the handler and prepares the helper's
 * command line. At a crash OnSignal asks Accepts whether the thread counts, appends the recovery
 * keys and runs the helper. What the handler needs is therefore built beforehand, in fixed buffers
 * and ready pointers, because allocating inside a signal handler could deadlock.
 */
#include "standalone/crash/CrashReporterClient.h"

#include "standalone/crash/CrashRecoveryKeys.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/SpecialFolders.h"
#include "platform/http/HttpClient.h"
#include "platform/os/Process.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

#ifndef VESK_CRASH_REPORT_URL
#define VESK_CRASH_REPORT_URL ""
#endif
#ifndef VESK_GIT_HEAD
#define VESK_GIT_HEAD ""
#endif
#ifndef VESK_BUILD_ID
#define VESK_BUILD_ID "Development"
#endif

namespace {

// The guards stand on both sides of the thread table and the recovery record; a changed one means
// that memory was overwritten.
constexpr uint32_t kLeadingGuard = 0x6B7A5C11u;
constexpr uint32_t kTrailingGuard = 0x11C5A7B6u;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kAlternateStackBytes = 64 * 1024;

// The client that owns the crash signals; the handler has no other way to find it.
std::atomic<CrashReporterClient*> gActive {nullptr};

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    // A relative or unset value counts as absent, so no path depends on the working directory.
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string ProgramFolder()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    // An empty result makes ReadSettings skip its search for companion programs.
    return error ? std::string() : self.parent_path().string();
}

// Where the program is, found now rather than at a crash: a missing one is told on standard
// error, and the first place looked in is kept, so that the helper's own failure names it too.
std::string CompanionProgram(const std::string& folder, const char* name, const char* buildFolder)
{
    std::vector<std::string> searched;
    const std::string found = Platform::Os::FindCompanionProgram(name, buildFolder, "standalone", &searched);
    if (!found.empty())
        return found;
    std::string places;
    for (const std::string& place : searched)
        places += (places.empty() ? "" : ", ") + place;
    std::fprintf(stderr, "crash reporting: %s not found (looked for %s); a crash will show no report\n", name,
                 places.c_str());
    // The path is returned although nothing was found there, so the helper location is not empty
    // and a crash still tries to start it.
    return folder + "/" + name;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Plain http would carry dumps and e-mail addresses in the clear; only a test's own server on
// this machine is spoken to that way.
bool IsAcceptedUploadUrl(const std::string& url)
{
    return url.rfind("https://", 0) == 0 || Platform::Http::Session::IsLoopbackHttp(url);
}

// Async-signal-safe decimal text.
void FormatDecimal(char* out, size_t size, long value)
{
    // Room for the 20 digits of the largest 64-bit value.
    char digits[24];
    size_t n = 0;
    const bool negative = value < 0;
    // Subtracting in unsigned arithmetic also works for the smallest long, whose negation would
    // overflow.
    unsigned long magnitude = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && n < sizeof digits);
    size_t at = 0;
    if (negative && at + 1 < size)
        out[at++] = '-';
    // The digits were gathered lowest first, so they are copied backwards: 139 is held as 9, 3, 1.
    // One byte of the output is kept for the terminator.
    while (n > 0 && at + 1 < size)
        out[at++] = digits[--n];
    out[at] = '\0';
}

pid_t CurrentThread()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

} // namespace

CrashReporterClient::CrashReporterClient(const String& product, const String& version, const String& buildNumber,
                                         bool passCrashOn)
    : CrashReporterClient(product, version, buildNumber, passCrashOn, Locations {})
{
}

CrashReporterClient::CrashReporterClient(const String& product, const String& version, const String& buildNumber,
                                         bool passCrashOn, Locations locations)
    : product_(product.CStr()), passCrashOn_(passCrashOn), locations_(std::move(locations))
{
    // Version 2.01 with build 363 gives "2.01b363", and "2.01b363dev" in a development build.
    version_ = std::string(version.CStr()) + "b" + buildNumber.CStr();
    if (std::strcmp(VESK_BUILD_ID, "Development") == 0)
        version_ += "dev";
    // Has to come before the recovery path is copied below, since it may fill that path in.
    ReadSettings();

    std::memset(static_cast<void*>(&threads_), 0, sizeof threads_);
    threads_.leadingGuard = kLeadingGuard;
    threads_.trailingGuard = kTrailingGuard;
    std::memset(&recovery_, 0, sizeof recovery_);
    // The record was zeroed and one byte is held back, so even a path that is cut short stays
    // terminated.
    std::strncpy(recovery_.recoveryKeysPath, locations_.recoveryKeys.c_str(), sizeof recovery_.recoveryKeysPath - 1);
    recovery_.leadingGuard = kLeadingGuard;
    recovery_.trailingGuard = kTrailingGuard;
    ApplyCrashRecoveryKeys();
}

CrashReporterClient::~CrashReporterClient()
{
    RemoveHandler();
    for (void* stack : alternateStacks_)
        if (stack != nullptr)
            ::munmap(stack, kAlternateStackBytes);
}

void CrashReporterClient::ReadSettings()
{
    const Util::ConfigFile settings(String("SOFTWARE/Tolvane"));
    // Reporting is on unless the setting is 0; catching crashes of unregistered threads is off
    // unless it is set.
    enabled_ = settings.GetUInt(String("CrashReporterEnabled"), 1) != 0;
    catchAll_ = settings.GetUInt(String("CrashReporterCatchAll"), 0) != 0;

    const std::string folder = ProgramFolder();
    if (locations_.dumpFolder.empty())
        locations_.dumpFolder = Util::SpecialFolders::GetCrashReports().CStr();
    // "/a/b" becomes "/a/b/"; a path that already ends in a slash is left alone.
    if (!locations_.dumpFolder.empty() && locations_.dumpFolder.back() != '/')
        locations_.dumpFolder += '/';
    if (locations_.helper.empty() && !folder.empty())
        locations_.helper = CompanionProgram(folder, "tolvane-crash-dump", "standalone");
    if (locations_.reporter.empty()) {
        // Started without a shell: only an absolute path of a regular executable file is taken.
        const Util::ConfigFile reporter(String("SOFTWARE\\Tolvane\\CrashReporter"));
        const std::string stored = reporter.GetString(String("CrashReporterPath"), String()).CStr();
        if (IsExecutableFile(stored))
            locations_.reporter = stored;
        else if (!folder.empty())
            locations_.reporter = CompanionProgram(folder, "tolvane-crash-reporter", "crashreporter");
    }
    // Another local user could plant keys in a shared temporary folder: the runtime folder is the
    // user's own.
    if (locations_.recoveryKeys.empty() && !Environment("XDG_RUNTIME_DIR").empty())
        locations_.recoveryKeys = Environment("XDG_RUNTIME_DIR") + "/TolvaneCrashRecoveryKeys";
    if (locations_.uploadUrl.empty())
        locations_.uploadUrl = VESK_CRASH_REPORT_URL;
    // A refused address is cleared, but its record still goes to the helper with an empty value.
    if (!IsAcceptedUploadUrl(locations_.uploadUrl))
        locations_.uploadUrl.clear();
}

void CrashReporterClient::RegisterThread()
{
    if (!enabled_)
        return;
    // fetch_add returns the old value, so each test holds only for the call that moves its counter
    // from 0 to 1. The handler is created by that call alone, even when several threads register
    // at once.
    if (registrationCount_.fetch_add(1) + 1 == 1 && handlerCount_.fetch_add(1) + 1 == 1)
        CreateHandler();
    const uint32_t self = static_cast<uint32_t>(CurrentThread());
    // A thread that is already in the table only raises its count and keeps its slot.
    for (ThreadSlot& slot : threads_.slots)
        if (slot.id.load() == self) {
            slot.count.fetch_add(1);
            return;
        }
    int taken = -1;
    // Another thread may claim the free slot between the scan and the exchange, in which case the
    // scan starts again, up to 100 times. A full table ends the search at once.
    for (int attempt = 0; attempt < 100 && taken < 0; ++attempt) {
        int free = -1;
        for (int i = 0; i < kThreadSlots && free < 0; ++i)
            if (threads_.slots[i].id.load() == 0)
                free = i;
        if (free < 0)
            break;
        uint32_t expected = 0;
        if (threads_.slots[free].id.compare_exchange_strong(expected, self)) {
            threads_.slots[free].count.store(0);
            taken = free;
        }
    }
    if (taken < 0) {
        // The thread can't be recorded by id, so from now on Accepts can no longer rely on the
        // table and takes crashes of unknown threads as well.
        overflowCount_.fetch_add(1);
        return;
    }
    threads_.slots[taken].count.fetch_add(1);
    // sigaltstack applies to the calling thread alone, so each thread has to do this for itself.
    if (handlerInstalled_.load())
        InstallAlternateStack(taken);
}

uint32_t CrashReporterClient::GetThreadCount(pid_t thread) const
{
    for (const ThreadSlot& slot : threads_.slots)
        if (slot.id.load() == static_cast<uint32_t>(thread))
            return slot.count.load();
    return 0;
}

void CrashReporterClient::CreateHandler()
{
    // Without a dump folder no handler is installed, and crashes take their usual course.
    if (handlerInstalled_.load() || locations_.dumpFolder.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(locations_.dumpFolder, error);
    ::chmod(locations_.dumpFolder.c_str(), 0700);

    // The helper's command line: pid, thread, signal, dump folder, reporter, then the records.
    arguments_ = {locations_.helper, "", "", "", locations_.dumpFolder, locations_.reporter};
    const auto record = [this](const std::string& key, const std::string& value) {
        arguments_.push_back(key);
        arguments_.push_back(value);
    };
    record("BreakpadProduct", product_);
    record("BreakpadProductDisplay", displayName_);
    record("BreakpadVersion", version_);
    record("BreakpadVendor", "Tolvane, Inc.");
    record("BreakpadURL", locations_.uploadUrl);
    std::map<std::string, std::string> parameters = serverParameters_;
    // A known commit replaces a server parameter of the same name.
    if (std::strlen(VESK_GIT_HEAD) != 0)
        parameters["GitHead"] = VESK_GIT_HEAD;
    for (const auto& [name, value] : parameters)
        if (!name.empty() && !value.empty())
            record("BreakpadServerParameterPrefix_" + name, value);
    argv_.clear();
    // These pointers lead into the strings of arguments_, so that vector must not change once they
    // are taken.
    for (std::string& argument : arguments_)
        argv_.push_back(argument.data());
    // The three placeholders are swapped for fixed buffers, which RunHelper fills at the crash
    // without allocating.
    argv_[1] = pidText_;
    argv_[2] = threadText_;
    argv_[3] = signalText_;
    // execve finds the end of the arguments by this null pointer.
    argv_.push_back(nullptr);

    CrashReporterClient* expected = nullptr;
    // Claimed only after the command line is complete, because a signal may arrive as soon as the
    // actions below are set.
    if (!gActive.compare_exchange_strong(expected, this))
        return; // another client owns the crash signals
    struct sigaction action {};
    action.sa_sigaction = &CrashReporterClient::OnSignal;
    // SA_ONSTACK makes the handler use the thread's alternate stack where there is one.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, &previous_[signal]);
    handlerInstalled_ = true;
}

void CrashReporterClient::RemoveHandler()
{
    if (!handlerInstalled_.load())
        return;
    // The former actions return before gActive is cleared, so new signals no longer come to
    // OnSignal by then.
    for (int signal : kSignals)
        ::sigaction(signal, &previous_[signal], nullptr);
    gActive.store(nullptr);
    handlerInstalled_ = false;
}

// A stack overflow leaves no room for the handler on the thread's own stack.
void CrashReporterClient::InstallAlternateStack(int slot)
{
    // With a null first argument the call only reports the current state.
    stack_t current {};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
        return; // the thread has one already
    void* memory = ::mmap(nullptr, kAlternateStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackBytes;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(memory, kAlternateStackBytes);
        return;
    }
    // Kept by slot so that the destructor can unmap it.
    alternateStacks_[slot] = memory;
}

bool CrashReporterClient::Accepts(pid_t thread) const
{
    // Tested first, so with this setting neither the thread table nor an earlier crash matters.
    if (catchAll_)
        return true;
    if (crashed_.load())
        return false;
    if (overflowCount_.load() != 0)
        return true;
    // With a damaged guard the slots can't be believed. The decision then rests on whether any
    // registration has been counted at all.
    const bool intact = threads_.leadingGuard == kLeadingGuard && threads_.trailingGuard == kTrailingGuard;
    if (!intact)
        return registrationCount_.load() != 0;
    for (const ThreadSlot& slot : threads_.slots)
        if (slot.id.load() == static_cast<uint32_t>(thread))
            return true;
    return false;
}

void CrashReporterClient::OnSignal(int signal, siginfo_t*, void*)
{
    const int saved = errno;
    CrashReporterClient* client = gActive.load();
    const pid_t thread = CurrentThread();
    // The exchange lets only the first signal through, so a crash in another thread, or inside
    // this handler, goes on to the default action.
    if (client != nullptr && !client->handling_.exchange(true) && client->Accepts(thread)) {
        client->crashed_.store(true);
        client->WriteCrashRecoveryKeys();
        // Leaves at once, without exit handlers or destructors, which could touch broken state.
        // The code follows the shell's convention: SIGSEGV, 11 on Linux, gives 139.
        if (client->RunHelper(signal, thread) && !client->passCrashOn_)
            ::_exit(128 + signal);
    }
    // Not reported, or passed on: the default action, once this handler returns.
    struct sigaction fallback {};
    // The signal is blocked while its handler runs, so the one sent below stays pending and meets
    // the default action on return.
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::syscall(SYS_tgkill, ::getpid(), thread, signal);
    errno = saved;
}

void CrashReporterClient::WriteCrashRecoveryKeys()
{
    // A damaged record could hold a wrong path, so nothing is opened.
    if (recovery_.leadingGuard != kLeadingGuard || recovery_.trailingGuard != kTrailingGuard)
        return;
    if (recovery_.recoveryKeysPath[0] == '\0')
        return;
    // Never through a link someone left there: that would append to any file.
    const int fd = ::open(recovery_.recoveryKeysPath, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (recovery_.keyPath[0] != '\0')
        for (const RecoveryEntry& entry : recovery_.entries) {
            if (entry.active == 0 || entry.name[0] == '\0')
                continue;
            // Each active entry becomes a line feed, the key path, a tab and the name. The leading
            // line feed separates it from whatever an earlier crash appended; Parse skips the
            // blank lines this leaves.
            [[maybe_unused]] ssize_t written = ::write(fd, "\n", 1);
            // strnlen stops at the array's end, even if the text has lost its terminator.
            written = ::write(fd, recovery_.keyPath, ::strnlen(recovery_.keyPath, sizeof recovery_.keyPath));
            written = ::write(fd, "\t", 1);
            written = ::write(fd, entry.name, ::strnlen(entry.name, sizeof entry.name));
        }
    [[maybe_unused]] const ssize_t written = ::write(fd, "\n", 1);
    ::close(fd);
}

void CrashReporterClient::ApplyCrashRecoveryKeys()
{
    const std::string& path = locations_.recoveryKeys;
    if (path.empty())
        return;
    // O_NONBLOCK keeps the start from hanging if a named pipe sits at this path.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ELOOP)
            ::unlink(path.c_str()); // a link in its place is removed unread
        return;
    }
    std::string text;
    struct stat info {};
    // Only a regular file of this user's, smaller than 1 MiB, is read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        static_cast<uint64_t>(info.st_size) < CrashRecoveryKeys::kMaxFileBytes) {
        text.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        // A read may return less than asked for, so it is repeated until the size is reached, the
        // file ends or an error occurs.
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        // Cuts off the zero bytes that were never filled.
        text.resize(got);
    }
    ::close(fd);
    ::unlink(path.c_str());
    // The file is gone by now, so its keys are applied by this start and not again by the next.
    // Each named value is set to 1.
    for (const auto& [key, name] : CrashRecoveryKeys::Parse(text))
        Util::ConfigFile(String(key.c_str())).SetUInt(String(name.c_str()), 1);
}

bool CrashReporterClient::RunHelper(int signal, pid_t thread)
{
    // False here, as on every other failure, sends OnSignal to the default action.
    if (argv_.empty() || locations_.helper.empty())
        return false;
    FormatDecimal(pidText_, sizeof pidText_, ::getpid());
    FormatDecimal(threadText_, sizeof threadText_, thread);
    FormatDecimal(signalText_, sizeof signalText_, signal);
    // The pipe holds the helper back until tracing is allowed. Close-on-exec keeps both ends out
    // of the helper program.
    int gate[2];
    if (::pipe2(gate, O_CLOEXEC) != 0)
        return false;
    // A raw fork: the library's fork runs handlers that may allocate.
    const long child = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
    if (child == 0) {
        // Waits until the crashed process lets it trace.
        char go = 0;
        ::close(gate[1]);
        // The child has closed its own writing end, so if the parent dies the read returns 0
        // instead of waiting forever.
        while (::read(gate[0], &go, 1) < 0 && errno == EINTR) {}
        ::execve(argv_[0], argv_.data(), environ);
        ::_exit(127);
    }
    ::close(gate[0]);
    if (child < 0) {
        ::close(gate[1]);
        return false;
    }
    ::prctl(PR_SET_PTRACER, static_cast<unsigned long>(child), 0, 0, 0);
    // Comes after the prctl call, which names the child as permitted tracer; released earlier, the
    // helper could be refused where the kernel restricts tracing.
    [[maybe_unused]] const ssize_t written = ::write(gate[1], "g", 1);
    ::close(gate[1]);
    int status = 0;
    // The crashed process stays here, with its memory intact, until the helper is done; an
    // interrupted wait is resumed.
    while (::waitpid(static_cast<pid_t>(child), &status, 0) < 0)
        if (errno != EINTR)
            return false;
    // Only a normal exit with 0 counts as reported; a helper that could not be started ends with
    // 127.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
