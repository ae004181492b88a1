#pragma once

// A scratch folder filled from a list of entries: a name ending in "/" is a folder (its parents
// made too), any other an empty file of one byte. Removed at the end.

#include "kvbase/util/text/String.h"
#include "support/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline String Bytes(const std::string& text)
{
    return String(text.c_str(), static_cast<unsigned>(text.size()));
}

struct FileTree : ScratchFolder {
    explicit FileTree(const std::vector<std::string>& entries) : ScratchFolder("file-tree-" + std::to_string(serial++))
    {
        for (const std::string& entry : entries)
            Add(entry);
    }
    void Add(const std::string& entry) const
    {
        if (entry.back() == '/') {
            std::filesystem::create_directories(path / entry);
        } else {
            std::filesystem::create_directories((path / entry).parent_path());
            std::ofstream(path / entry).put('x');
        }
    }
    String Root() const { return Bytes(path.string()); }
    std::string At(const std::string& relative) const { return (path / relative).string(); }
    String PathOf(const std::string& relative) const { return Bytes(At(relative)); }
    bool Has(const std::string& relative) const
    {
        std::error_code error;
        return std::filesystem::symlink_status(path / relative, error).type() != std::filesystem::file_type::not_found;
    }

    static inline int serial = 0;
};
