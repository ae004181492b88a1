// Packs resource folders into one embedded archive: a directory of entries
// (name with its 0 byte, 32-bit little-endian offset, 32-bit little-endian size)
// ended by an empty name, then the data blocks in directory order. Names use
// "/" and are sorted in byte order; every block starts at a multiple of 32 bytes
// and the archive is padded with 0 bytes to a multiple of 32. A name that two
// folders both hold fails the packing: neither could be told which one wins.
//
// Usage: vesk-respack <resource folder>... <archive file>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kAlignment = 32;
constexpr uint64_t kLimit = 0xFFFFFFFFull;

struct Entry {
    std::string name;
    fs::path file;
    uint64_t size = 0;
    uint64_t offset = 0;
};

uint64_t AlignUp(uint64_t value)
{
    return (value + kAlignment - 1) / kAlignment * kAlignment;
}

void PutUInt32(std::vector<char>& out, uint64_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

bool Collect(const fs::path& folder, std::vector<Entry>& entries)
{
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, error);
    if (error) {
        std::cerr << "vesk-respack: cannot list " << folder << ": " << error.message() << "\n";
        return false;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            std::cerr << "vesk-respack: cannot list " << folder << ": " << error.message() << "\n";
            return false;
        }
        if (!it->is_regular_file())
            continue;
        Entry entry;
        entry.file = it->path();
        entry.name = it->path().lexically_relative(folder).generic_string();
        entry.size = it->file_size();
        entries.push_back(std::move(entry));
    }
    return true;
}

bool Pack(const std::vector<fs::path>& folders, const fs::path& archive)
{
    std::vector<Entry> entries;
    for (const fs::path& folder : folders)
        if (!Collect(folder, entries))
            return false;
    // std::string compares its bytes unsigned, which is the archive's byte order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].name == entries[i - 1].name) {
            std::cerr << "vesk-respack: " << entries[i].name << " is in both " << entries[i - 1].file << " and "
                      << entries[i].file << "\n";
            return false;
        }

    uint64_t position = 1; // the empty name that ends the directory
    for (const auto& entry : entries)
        position += entry.name.size() + 1 + 8;
    for (auto& entry : entries) {
        position = AlignUp(position);
        entry.offset = position;
        position += entry.size;
    }
    const uint64_t total = AlignUp(position);
    if (total > kLimit) {
        std::cerr << "vesk-respack: " << archive << " would not fit a 32-bit archive\n";
        return false;
    }

    std::vector<char> out;
    out.reserve(size_t(total));
    for (const auto& entry : entries) {
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.push_back('\0');
        PutUInt32(out, entry.offset);
        PutUInt32(out, entry.size);
    }
    out.push_back('\0');
    for (const auto& entry : entries) {
        out.resize(size_t(entry.offset), '\0');
        std::ifstream in(entry.file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::cerr << "vesk-respack: cannot read " << entry.file << "\n";
            return false;
        }
        if (bytes.size() != entry.size) {
            std::cerr << "vesk-respack: " << entry.file << " changed while it was packed\n";
            return false;
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    out.resize(size_t(total), '\0');

    // Written beside the target and renamed, so a failed run leaves no half archive.
    fs::path partial = archive;
    partial += ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(out.data(), std::streamsize(out.size()));
        if (!file) {
            std::cerr << "vesk-respack: cannot write " << partial << "\n";
            return false;
        }
    }
    std::error_code error;
    fs::rename(partial, archive, error);
    if (error) {
        std::cerr << "vesk-respack: cannot write " << archive << ": " << error.message() << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: vesk-respack <resource folder>... <archive file>\n";
        return 2;
    }
    return Pack(std::vector<fs::path>(argv + 1, argv + argc - 1), argv[argc - 1]) ? 0 : 1;
}
