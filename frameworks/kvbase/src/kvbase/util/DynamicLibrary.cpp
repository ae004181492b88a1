#include "kvbase/util/DynamicLibrary.h"

#include "platform/os/DynamicLibrary.h"

#include <string>

namespace Util {

namespace {

std::string ToStd(const String& text)
{
    return text.IsEmpty() ? std::string() : std::string(text.Data(), text.Length());
}

} // namespace

DynamicLibrary::DynamicLibrary(const String& name) : name_(name)
{
}

DynamicLibrary::~DynamicLibrary()
{
    Unload();
}

bool DynamicLibrary::Load()
{
    if (module_)
        return true;
    if (name_.IsEmpty())
        return false;
    module_ = Platform::Os::DynamicLibrary::Open(ToStd(name_));
    return module_ != nullptr;
}

void* DynamicLibrary::GetProcAddress(const String& name) const
{
    if (!module_)
        return nullptr;
    return Platform::Os::DynamicLibrary::Symbol(module_, ToStd(name));
}

void DynamicLibrary::Unload()
{
    if (!module_)
        return;
    Platform::Os::DynamicLibrary::Close(module_);
    module_ = nullptr;
}

} // namespace Util
