#include "ui/core/Cursor.h"

#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/text/String.h"
#include "ui/core/CursorShapes.h"

#include <array>
#include <cstring>
#include <optional>

namespace UI {

namespace {

using Native::CursorPlanes;
using Native::PlatformSupportFactory;
using Native::StandardCursor;

std::optional<StandardCursor> StandardCursorOf(unsigned kind)
{
    switch (kind) {
    case 0:
        return StandardCursor::Arrow;
    case 1:
        return StandardCursor::Wait;
    case 2:
        return StandardCursor::Hand;
    case 3:
        return StandardCursor::SizeAll;
    case 4:
        return StandardCursor::SizeNESW;
    case 5:
        return StandardCursor::SizeNS;
    case 6:
        return StandardCursor::SizeNWSE;
    case 7:
        return StandardCursor::SizeWE;
    case 9:
        return StandardCursor::IBeam;
    case 11:
        return StandardCursor::Cross;
    default:
        return std::nullopt;
    }
}

constexpr int kSlotCount = 20;

// The process-wide slot of a custom (kind, variant); -1 for none.
int SlotOf(unsigned kind, int variant)
{
    switch (kind) {
    case 8:
        return 0;
    case 10:
        return 1;
    case 12:
        return 2;
    case 13:
        return 3;
    case 17:
    case 18:
        return 4;
    default:
        break;
    }
    if (variant < 0 || variant > 2)
        return -1;
    switch (kind) {
    case 14:
        return 5 + variant;
    case 15:
        return 8 + variant;
    case 16:
        return 11 + variant;
    case 19:
        return 14 + variant;
    case 20:
        return 17 + variant;
    default:
        return -1;
    }
}

Point BadgePositionOf(unsigned kind)
{
    return kind == 16 ? Point {10, 10} : Point {8, 8};
}

std::shared_ptr<CustomCursorResource> MakeResource(unsigned kind, int variant)
{
    if (kind == 19 || kind == 20)
        return CustomCursorResource::FromResource((kind == 20 ? 500 : 503) + variant);
    const std::optional<CursorPlanes> shape = CursorShapeForKind(kind);
    if (!shape)
        return nullptr;
    const bool badged = kind >= 14 && kind <= 16;
    return CustomCursorResource::FromBitmap({CursorPlanes::kSide, CursorPlanes::kSide}, shape->hotspot,
                                            shape->andPlane.data(), shape->xorPlane.data(), badged ? variant : 0,
                                            BadgePositionOf(kind));
}

std::shared_ptr<CustomCursorResource> SharedResource(unsigned kind, int variant)
{
    const int slot = SlotOf(kind, variant);
    if (slot < 0)
        return nullptr;
    // Kept until exit and never torn down, so no cursor outlives the platform layer at shutdown.
    static auto* slots = new std::array<std::shared_ptr<CustomCursorResource>, kSlotCount>();
    std::shared_ptr<CustomCursorResource>& resource = (*slots)[size_t(slot)];
    if (!resource)
        resource = MakeResource(kind, variant);
    return resource;
}

std::shared_ptr<CustomCursorResource> FromPlanes(const CursorPlanes& planes)
{
    const Native::NativeCursor handle = PlatformSupportFactory::Instance().CreateCursor(planes);
    if (handle == 0)
        return std::make_shared<CustomCursorResource>(false, Cursor::SharedArrow());
    return std::make_shared<CustomCursorResource>(true, handle);
}

void SetInverting(CursorPlanes& planes, int x, int y)
{
    if (x < 0 || y < 0 || x >= CursorPlanes::kSide || y >= CursorPlanes::kSide)
        return;
    const int byte = y * CursorPlanes::kSide / 8 + x / 8;
    const auto bit = static_cast<uint8_t>(0x80u >> (x % 8));
    planes.andPlane[size_t(byte)] |= bit;
    planes.xorPlane[size_t(byte)] |= bit;
}

} // namespace

std::shared_ptr<CustomCursorResource> CustomCursorResource::FromBitmap(Size size, Point hotspot,
                                                                       const uint8_t* andPlane, const uint8_t* xorPlane,
                                                                       int badge, Point badgePosition)
{
    // The platform takes 32 x 32 monochrome cursors only.
    if (size.width != CursorPlanes::kSide || size.height != CursorPlanes::kSide || !andPlane || !xorPlane)
        return std::make_shared<CustomCursorResource>(false, Cursor::SharedArrow());
    CursorPlanes planes;
    std::memcpy(planes.andPlane.data(), andPlane, planes.andPlane.size());
    std::memcpy(planes.xorPlane.data(), xorPlane, planes.xorPlane.size());
    planes.hotspot = hotspot;
    if (badge == 1 || badge == 2) {
        for (int i = 0; i < 5; ++i) {
            SetInverting(planes, badgePosition.x + i, badgePosition.y + 2);
            if (badge == 1)
                SetInverting(planes, badgePosition.x + 2, badgePosition.y + i);
        }
    }
    return FromPlanes(planes);
}

std::shared_ptr<CustomCursorResource> CustomCursorResource::FromResource(int resourceId)
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    const String name = String("UI/Cursors/%1.cursor").ArgInt(resourceId);
    std::optional<CursorPlanes> planes;
    if (Util::ResourceManager::Instance().TryFind(name, data, size))
        planes = ReadCursorFile(data, size);
    if (!planes)
        return std::make_shared<CustomCursorResource>(false, Cursor::SharedArrow());
    return FromPlanes(*planes);
}

CustomCursorResource::~CustomCursorResource()
{
    if (valid_)
        PlatformSupportFactory::Instance().DestroyCursor(handle_);
}

Native::NativeCursor Cursor::SharedArrow()
{
    static const Native::NativeCursor arrow = PlatformSupportFactory::Instance().LoadStandardCursor(
        StandardCursor::Arrow);
    return arrow;
}

Cursor Cursor::FromKind(unsigned kind, int variant)
{
    Cursor cursor;
    cursor.kind_ = kind;
    cursor.variant_ = variant;
    if (const std::optional<StandardCursor> standard = StandardCursorOf(kind)) {
        const Native::NativeCursor handle = PlatformSupportFactory::Instance().LoadStandardCursor(*standard);
        cursor.handle_ = handle != 0 ? handle : SharedArrow();
        return cursor;
    }
    cursor.resource_ = SharedResource(kind, variant);
    if (!cursor.resource_ || !cursor.resource_->IsValid()) {
        cursor.kind_ = 0;
        cursor.handle_ = SharedArrow();
        return cursor;
    }
    cursor.handle_ = cursor.resource_->GetHandle();
    return cursor;
}

void Cursor::Apply() const
{
    PlatformSupportFactory::Instance().SetCurrentCursor(handle_);
}

void Cursor::ApplyArrow()
{
    PlatformSupportFactory::Instance().SetCurrentCursor(SharedArrow());
}

Point Cursor::GetCursorScreenPosition()
{
    return PlatformSupportFactory::Instance().GetCursorPosition().ValueOr(Point {});
}

} // namespace UI
