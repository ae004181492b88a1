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

// Never destroyed: fonts held by objects that outlive static destruction (a static canvas)
// still close their faces through them at exit.
Atomic::CriticalSection& FreeTypeLock()
{
    static auto* const lock = new Atomic::CriticalSection("FreeType Critical Section");
    return *lock;
}

Atomic::LockOnAccessInstance<FTLibraryWrapper>& FreeTypeLibrary()
{
    static auto* const library = new Atomic::LockOnAccessInstance<FTLibraryWrapper>(FreeTypeLock());
    return *library;
}

} // namespace UI
