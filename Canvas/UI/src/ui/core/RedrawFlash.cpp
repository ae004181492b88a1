/*
 * Keeps the flash settings in one function-local object that the setters, the getters and the
 * scoped override all reach through Current(). IsActive judges the mode passed to it, not the
 * stored one, so a caller wanting the current setting hands it GetMode().
 */
#include "ui/core/RedrawFlash.h"

#include "kvbase/util/vecmath/Rng.h"
#include "ui/core/PlatformSupportFactory.h"

namespace UI::RedrawFlash {

namespace {

struct Settings {
    int mode = kOff;
    bool textOnly = false;
    TextDrawHook hook = nullptr;
    void* hookContext = nullptr;
};

Settings& Current()
{
    static Settings settings;
    return settings;
}

} // namespace

void SetMode(int mode)
{
    Current().mode = mode;
}
int GetMode()
{
    return Current().mode;
}
void SetTextOnly(bool textOnly)
{
    Current().textOnly = textOnly;
}
bool IsTextOnly()
{
    return Current().textOnly;
}

void SetTextDrawHook(TextDrawHook hook, void* context)
{
    Current().hook = hook;
    Current().hookContext = context;
}

void CallTextDrawHook(unsigned length)
{
    // The hook is optional: with none set the call does nothing.
    if (Current().hook != nullptr)
        Current().hook(Current().hookContext, 0, length);
}

bool IsActive(int mode)
{
    const auto& platform = Native::PlatformSupportFactory::Instance();
    switch (mode) {
    case kCapsLock:
        return platform.IsCapsLockToggled();
    case kCursorCorner: {
        const auto position = platform.GetCursorPosition();
        if (!position.IsValid())
            return false;
        const Point p = position.Value();
        return p.x >= 0 && p.x < 20 && p.y >= 0 && p.y < 20;
    }
    case kAlways:
        return true;
    default:
        return false;
    }
}

uint32_t NextColor()
{
    static Util::Rng generator;
    // The largest remainder, 204, gives 254 and so 0xFFFE0000; the sum stays below 256 and cannot
    // carry into the alpha byte.
    return 0xFF000000u + ((50u + generator.Next() % 205u) << 16);
}

// Keeps the previous value rather than assuming true, so nested instances unwind correctly.
TextOnlyOff::TextOnlyOff() : saved_(Current().textOnly)
{
    Current().textOnly = false;
}
TextOnlyOff::~TextOnlyOff()
{
    Current().textOnly = saved_;
}

} // namespace UI::RedrawFlash
