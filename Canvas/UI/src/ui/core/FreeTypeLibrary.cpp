#include "ui/core/FreeTypeLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace UI {

FTLibraryWrapper::FTLibraryWrapper()
{
    if (FT_Init_FreeType(&library_) != 0)
        library_ = nullptr;
}

FTLibraryWrapper::~FTLibraryWrapper()
{
    if (library_ != nullptr)
        FT_Done_FreeType(library_);
}

Atomic::CriticalSection& FreeTypeLock()
{
    static Atomic::CriticalSection lock("FreeType Critical Section");
    return lock;
}

Atomic::LockOnAccessInstance<FTLibraryWrapper>& FreeTypeLibrary()
{
    static Atomic::LockOnAccessInstance<FTLibraryWrapper> library(FreeTypeLock());
    return library;
}

} // namespace UI
