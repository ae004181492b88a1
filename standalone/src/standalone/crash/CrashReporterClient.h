#pragma once

#include "kvbase/util/text/String.h"

#include <sys/types.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Makes a crash of the standalone leave a report: a signal handler on an alternate stack decides
// whether the crash is reported and starts the crash helper, which walks the stopped process's
// stacks, writes the dump and the crash configuration beside it and starts the crash reporter.
// The crashed process itself only forks and waits: nothing at crash time allocates.
// One client at a time owns the crash signals.
class CrashReporterClient {
public:
    // Where the client reads and writes; an empty field takes its default.
    struct Locations {
        std::string dumpFolder;   // $XDG_STATE_HOME/Tolvane/CrashReports/
        std::string helper;       // tolvane-crash-dump beside the program
        std::string reporter;     // "CrashReporterPath", else tolvane-crash-reporter beside the program
        std::string recoveryKeys; // $XDG_RUNTIME_DIR/TolvaneCrashRecoveryKeys (none without it)
        std::string uploadUrl;    // the build's crash report address
    };

    CrashReporterClient(const String& product, const String& version, const String& buildNumber, bool passCrashOn);
    CrashReporterClient(const String& product, const String& version, const String& buildNumber, bool passCrashOn,
                        Locations locations);
    ~CrashReporterClient();
    CrashReporterClient(const CrashReporterClient&) = delete;
    CrashReporterClient& operator=(const CrashReporterClient&) = delete;

    void SetDisplayName(const String& name) { displayName_ = name.CStr(); }
    void SetCatchAll(bool on) { catchAll_ = on; }
    void SetServerParameter(const std::string& name, const std::string& value) { serverParameters_[name] = value; }

    // Registers the calling thread; the first call installs the handler.
    void RegisterThread();

    bool IsEnabled() const { return enabled_; }
    bool HasHandler() const { return handlerInstalled_.load(); }
    uint32_t GetOverflowCount() const { return overflowCount_.load(); }
    uint32_t GetThreadCount(pid_t thread) const;
    const std::string& GetVersionText() const { return version_; }
    const Locations& GetLocations() const { return locations_; }
    // The crash-time decision for the thread with this id.
    bool Accepts(pid_t thread) const;

    static constexpr int kThreadSlots = 128;
    static constexpr int kRecoveryEntries = 32;

private:
    struct RecoveryEntry {
        uint32_t active;
        char name[32];
    };
    // Checked at crash time before the client's memory is trusted.
    struct RecoveryBlock {
        uint32_t leadingGuard;
        char keyPath[1024];
        char recoveryKeysPath[1024];
        RecoveryEntry entries[kRecoveryEntries];
        uint32_t trailingGuard;
    };
    struct ThreadSlot {
        std::atomic<uint32_t> id;
        std::atomic<uint32_t> count;
    };
    struct ThreadBlock {
        uint32_t leadingGuard;
        ThreadSlot slots[kThreadSlots];
        uint32_t trailingGuard;
    };

    static void OnSignal(int signal, siginfo_t* info, void* context);
    void ReadSettings();
    void CreateHandler();
    void RemoveHandler();
    void InstallAlternateStack(int slot);
    void ApplyCrashRecoveryKeys();
    void WriteCrashRecoveryKeys();
    bool RunHelper(int signal, pid_t thread);

    std::string product_;
    std::string version_;
    std::string displayName_;
    std::map<std::string, std::string> serverParameters_;
    RecoveryBlock recovery_ {};
    bool enabled_ = true;
    bool catchAll_ = false;
    ThreadBlock threads_ {};
    std::atomic<uint32_t> registrationCount_ {0};
    std::atomic<uint32_t> overflowCount_ {0};
    std::atomic<uint32_t> handlerCount_ {0};
    bool passCrashOn_ = false;
    std::atomic<bool> crashed_ {false};
    std::atomic<bool> handling_ {false};
    std::atomic<bool> handlerInstalled_ {false};

    Locations locations_;
    // The helper's command line, built before any crash: the pid, thread and signal are written
    // into their fields at crash time.
    std::vector<std::string> arguments_;
    std::vector<char*> argv_;
    char pidText_[24] {};
    char threadText_[24] {};
    char signalText_[24] {};
    void* alternateStacks_[kThreadSlots] {};
    struct sigaction previous_[32] {};
};
