#include "kvbase/util/SystemInfo.h"

#include "platform/os/SystemFacts.h"

#include <string>

namespace Util {

namespace {

// The word size as this program sees it: a 32-bit build on a 64-bit kernel
// answers "|32", as the machine it runs on is emulated for it.
const char* WordSizeSuffix(const std::string& machine)
{
    const bool known64 = machine == "x86_64" || machine == "aarch64" || machine == "arm64" || machine == "ppc64" ||
                         machine == "ppc64le" || machine == "riscv64" || machine == "s390x" || machine == "mips64" ||
                         machine == "loongarch64";
    const bool known32 = (machine.size() == 4 && machine[0] == 'i' && machine.compare(2, 2, "86") == 0) ||
                         machine.rfind("arm", 0) == 0;
    if (!known64 && !known32)
        return "|32/64?";
    return sizeof(void*) == 8 ? "|64" : "|32";
}

} // namespace

String GetOSVersionString()
{
    const auto facts = Platform::Os::QuerySystemFacts();
    if (!facts)
        return String();
    std::string text = facts->kernelName + " " + std::to_string(facts->kernelMajor) + "." +
                       std::to_string(facts->kernelMinor) + WordSizeSuffix(facts->machine);
    return String(text.c_str(), unsigned(text.size()));
}

} // namespace Util
