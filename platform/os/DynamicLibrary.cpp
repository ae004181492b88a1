#include "platform/os/DynamicLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace Platform::Os {

void* DynamicLibrary::Open(const std::string& name)
{
    if (name.empty())
        return nullptr;
    std::string path = name;
    if (name.find('/') != std::string::npos && name.front() != '/') {
        char folder[PATH_MAX];
        if (!getcwd(folder, sizeof folder))
            return nullptr;
        path = std::string(folder) + "/" + name;
    }
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DynamicLibrary::Symbol(void* handle, const std::string& name)
{
    if (!handle || name.empty())
        return nullptr;
    return dlsym(handle, name.c_str());
}

void DynamicLibrary::Close(void* handle)
{
    if (handle)
        dlclose(handle);
}

} // namespace Platform::Os
