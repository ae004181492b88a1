/*
 * Saves a file by writing a temporary at the path plus ".writing" and renaming it, removing the
 * temporary if either step fails.
 */
#include "ui/core/ReplaceFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace UI {

bool ReplaceFile(const std::string& path, const void* data, size_t size)
{
    if (path.empty())
        return false;
    const std::string temporary = path + ".writing";
    std::error_code error;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(static_cast<const char*>(data), std::streamsize(size));
        // Closing flushes buffered bytes, so a write error may surface only here; the check must
        // follow it.
        file.close();
        if (!file) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace UI
