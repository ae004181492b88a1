// Settings store: config values with odd names and types round-trip exactly and a value of
// another type reads as the default; a damaged database file never harms a reader, and a
// write that reports success reads back.
// First byte even: name (up to a zero byte) and value from the rest. Odd: the rest is the file.
#include "kvbase/util/io/ConfigFile.h"

#include "support/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string gStore;

void RemoveStore()
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((gStore + suffix).c_str());
}

bool IsPlainText(const std::string& s)
{
    for (const unsigned char c : s)
        if (c < 0x20 || c >= 0x7F)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("VESK_TEST_TMP");
    gStore = std::string(tmp ? tmp : "/tmp") + "/fuzz-settings-" + std::to_string(::getpid()) + ".sqlite3";
    ::setenv("VESK_REGISTRY", gStore.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    RemoveStore();
    Util::ConfigFile store(String("Software\\Tolvane\\Fuzz"));
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);

    if (data[0] & 1) {
        if (FILE* file = std::fopen(gStore.c_str(), "wb")) {
            std::fwrite(rest.data(), 1, rest.size(), file);
            std::fclose(file);
        }
        std::vector<String> names;
        store.ListKeys(names, String());
        store.ListValues(names, String("A"));
        (void)store.GetString(String("A/B"), String("d"));
        if (store.SetInt(String("Fuzz/Value"), 7))
            FUZZ_CHECK(store.GetInt(String("Fuzz/Value"), 0) == 7);
        RemoveStore();
        return 0;
    }

    const size_t zero = rest.find('\0');
    const std::string name = rest.substr(0, zero);
    const std::string value = zero == std::string::npos ? std::string() : rest.substr(zero + 1);
    const String key(name.c_str());
    const std::vector<uint8_t> bytes(value.begin(), value.end());
    if (store.SetBinary(key, bytes)) {
        std::vector<uint8_t> back {1, 2, 3};
        store.GetBinary(key, back);
        FUZZ_CHECK(back == bytes);
        FUZZ_CHECK(store.GetInt(key, -5) == -5); // another type answers the default
    }
    const int32_t number = int32_t(std::hash<std::string> {}(value));
    if (store.SetInt(key, number)) {
        FUZZ_CHECK(store.GetInt(key, 0) == number);
        FUZZ_CHECK(store.GetString(key, String("default")) == String("default"));
    }
    const std::string text = value.substr(0, value.find('\0'));
    if (IsPlainText(text) && store.SetString(key, String(text.c_str())))
        FUZZ_CHECK(std::string(store.GetString(key, String()).CStr()) == text);
    std::vector<String> names;
    store.ListValues(names, key);
    RemoveStore();
    return 0;
}
