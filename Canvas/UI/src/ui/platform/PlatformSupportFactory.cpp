#include "ui/platform/PlatformSupportFactory.h"

namespace UI::Native {

PlatformSupportFactory& PlatformSupportFactory::Instance()
{
    static PlatformSupportFactory factory;
    return factory;
}

NativeCursor PlatformSupportFactory::LoadStandardCursor(StandardCursor kind)
{
    if (creationFails_)
        return 0;
    // Shared system cursors, as the platform hands them out: loaded once.
    auto found = standardCursors_.find(kind);
    if (found != standardCursors_.end())
        return found->second;
    ++created_;
    return standardCursors_[kind] = nextCursor_++;
}

NativeCursor PlatformSupportFactory::CreateCursor(const CursorPlanes& planes)
{
    if (creationFails_)
        return 0;
    ++created_;
    const NativeCursor cursor = nextCursor_++;
    bitmapCursors_[cursor] = planes;
    return cursor;
}

void PlatformSupportFactory::DestroyCursor(NativeCursor cursor) { bitmapCursors_.erase(cursor); }

NativeWindow PlatformSupportFactory::WindowFromPoint(const Point&) const { return windowUnder_; }

const CursorPlanes* PlatformSupportFactory::GetCursorPlanes(NativeCursor cursor) const
{
    auto found = bitmapCursors_.find(cursor);
    return found == bitmapCursors_.end() ? nullptr : &found->second;
}

} // namespace UI::Native
