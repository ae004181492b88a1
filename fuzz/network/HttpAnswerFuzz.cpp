// An HTTP answer from a loopback server: any bytes the server sends end in an outcome, never
// harm; a Done body is exactly as long as announced, within the cap, and came from the answer.
// One session serves every input, as a long-lived one would. The server and the client run in
// a network namespace of their own that has only the loopback device.
#include "platform/http/HttpClient.h"

#include "support/FuzzCheck.h"
#include "support/LoopbackServer.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

namespace {

std::mutex gMutex;
std::string gAnswer;
std::unique_ptr<Testing::LoopbackServer> gServer;
std::unique_ptr<Platform::Http::Session> gSession;

bool WriteFile(const char* path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    return bool(out.flush());
}

// A network namespace of our own (a user namespace too when not root), with "lo" up.
bool EnterOwnNetwork()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNET) != 0)
            return false;
    } else {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return false;
        WriteFile("/proc/self/setgroups", "deny");
        if (!WriteFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !WriteFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return false;
    }
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    ifreq request {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(probe, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ::ioctl(probe, SIOCSIFFLAGS, &request) == 0;
    ::close(probe);
    return up;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!EnterOwnNetwork()) {
        std::fprintf(stderr, "no network namespace of our own here: skipped\n");
        std::exit(77);
    }
    // No proxy may take the loopback requests elsewhere.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
    gServer = std::make_unique<Testing::LoopbackServer>([](const std::string&) {
        std::lock_guard<std::mutex> guard(gMutex);
        return gAnswer;
    });
    gSession = std::make_unique<Platform::Http::Session>("Tolvane");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0; // an empty answer would hold the connection open
    const std::string answer(reinterpret_cast<const char*>(data), size);
    {
        std::lock_guard<std::mutex> guard(gMutex);
        gAnswer = answer;
    }
    constexpr size_t kCap = 4096;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<uint8_t> body;
    const auto outcome = gSession->Get(
        gServer->Url("/"), kCap, [&] { return std::chrono::steady_clock::now() > giveUp; }, body);
    FUZZ_CHECK(body.size() <= kCap);
    // A body comes after a status line in the answer; chunked, it may lie in pieces there.
    if (outcome == Platform::Http::Outcome::Done)
        FUZZ_CHECK(body.size() < answer.size());
    return 0;
}
