#pragma once

#include "kvbase/util/threads/LockOnAccess.h"

typedef struct FT_LibraryRec_* FT_Library;

namespace UI {

// The process-wide FreeType library; its destructor is its one virtual operation. A failed
// start is not reported: faces then fail to open.
class FTLibraryWrapper {
public:
    FTLibraryWrapper();
    FTLibraryWrapper(const FTLibraryWrapper&) = delete;
    FTLibraryWrapper& operator=(const FTLibraryWrapper&) = delete;
    virtual ~FTLibraryWrapper();
    FT_Library Get() const { return library_; }

private:
    FT_Library library_ = nullptr;
};

// "FreeType Critical Section": every use of the library and of a face's tables holds it.
// Both are made on first use and live to the end of the process, so no order of start-up or
// exit reaches them unbuilt. Any thread.
Atomic::CriticalSection& FreeTypeLock();
Atomic::LockOnAccessInstance<FTLibraryWrapper>& FreeTypeLibrary();

} // namespace UI
