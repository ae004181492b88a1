/*
 * Gives the Library calls empty bodies, so whatever is passed through the shared LocalLibrary
 * object is dropped.
 */
#include "platform/analytics/AnalyticsLibrary.h"

namespace Platform::Analytics {

void Library::SetFilePath(const char16_t*)
{
}
void Library::CreateConfig(const char16_t*, const char16_t*, const char16_t*, const char16_t*, int)
{
}
void Library::Start(int)
{
}
void Library::Stop(int)
{
}
void Library::Sync(int)
{
}
void Library::EventTrack(const char16_t*, const char16_t*, int)
{
}
void Library::EventTrackNum(const char16_t*, const char16_t*, double, int)
{
}
void Library::EventTrackTxt(const char16_t*, const char16_t*, const char16_t*, int)
{
}

Library& LocalLibrary()
{
    // Built on the first call and shared by later callers; C++ makes this initialisation
    // thread-safe.
    static Library library;
    return library;
}

} // namespace Platform::Analytics
