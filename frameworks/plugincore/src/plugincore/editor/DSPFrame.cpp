/*
 * Finds parameter controllers for the editor's widgets, either by walking from the DSP set to a
 * named element or by resolving a key path to a typed pointer. The constructor reaches the set
 * through the instance's transform and copies the audio format, and nothing here refreshes either
 * afterwards. Mouse events are checked for the console gesture first, and one is consumed only
 * when the editor window reports that it handled the command line.
 */
#include "plugincore/editor/DSPFrame.h"

#include "plugincore/Plugin.h"
#include "plugincore/TransformBase.h"
#include "plugincore/editor/MainPluginWindow.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"
#include "kvbase/util/params/ControllerSet.h"

namespace UI {

namespace {

// The frame's mouse event kinds and modifier flags.

Rect RectOrEmpty(const Rect* rect)
{
    // Edges are inclusive, so four zeros describe a single pixel at the origin, not an empty area.
    return rect != nullptr ? *rect : Rect {0, 0, 0, 0};
}

} // namespace

// The layout element is not used. With a null instance the set and settings stay null and the
// audio values stay zero, so lookups by element name return null.
DSPFrame::DSPFrame(Canvas* canvas, Native::NativeWindow nativeWindow, void* /*layoutElement*/, const Point* topLeft,
                   Plugin* instance, const String& name, const Rect* rect, MainPluginWindow* window)
    : ControllerSetFrame(canvas, nativeWindow, nullptr, topLeft != nullptr ? *topLeft : Point {}, RectOrEmpty(rect)),
      name_(name), instance_(instance), window_(window)
{
    if (instance_ == nullptr)
        return;
    // An instance may have no transform yet; the set pointer then stays null for the life of this
    // frame.
    if (DSP::TransformBase* transform = instance_->GetTransform())
        dspSet_ = transform->GetDSPSet();
    settings_ = &instance_->GetSettings();
    sampleRate_ = instance_->GetSampleRate();
    channelFormat_ = instance_->GetChannelFormat();
    channelCount_ = static_cast<int>(instance_->GetChannelCount());
}

DSPFrame::~DSPFrame() = default;

bool DSPFrame::IsConsoleGesture(const MouseEvent& event)
{
    if (event.kind != MouseEventKind::LeftDoubleClick && event.kind != MouseEventKind::RightDoubleClick)
        return false;
    // All three modifiers must be held; any one missing makes it an ordinary double-click.
    const MouseModifiers held = event.modifiers;
    if (!held.Control() || !held.Shift() || !held.Alt())
        return false;
    const Point& point = event.position;
    // The upper bounds are exclusive: with a side of 20, a click at (19, 19) counts and one at
    // (20, 5) does not.
    return point.x >= 0 && point.x < kGestureSide && point.y >= 0 && point.y < kGestureSide;
}

bool DSPFrame::PreviewMouseEvent(const MouseEvent& event)
{
    if (!IsConsoleGesture(event))
        return false;
    // A build without developer tools has no command line: the click goes on to the windows.
    if (window_ == nullptr || !window_->OpenCommandLine())
        return false;
    return true;
}

// Each expansion defines both lookups for one controller kind. The two-name form stops with null
// at the first missing link: set, element, controller set or parameter. The shared pointer holds
// the element only during the call, so the raw pointer returned does not keep the element alive.
#define VESK_ELEMENT_LOOKUP(Kind)                                                                                      \
    Controller::Kind##Param* DSPFrame::Get##Kind##Controller(const String& elementName, const String& parameterName)   \
    {                                                                                                                  \
        if (dspSet_ == nullptr)                                                                                        \
            return nullptr;                                                                                            \
        const std::shared_ptr<DSP::Element> element = dspSet_->GetElement(elementName);                                \
        if (!element)                                                                                                  \
            return nullptr;                                                                                            \
        Controller::ControllerSet* set = element->GetControllerSet();                                                  \
        return set != nullptr ? set->Get##Kind##Controller(parameterName) : nullptr;                                   \
    }                                                                                                                  \
    Controller::Kind##Param* DSPFrame::Get##Kind##Controller(const String& name)                                       \
    {                                                                                                                  \
        return Resolve<Controller::Kind##Param>(name);                                                                 \
    }

VESK_ELEMENT_LOOKUP(Float)
VESK_ELEMENT_LOOKUP(Bool)
VESK_ELEMENT_LOOKUP(Enum)
#undef VESK_ELEMENT_LOOKUP

template <typename Param> Param* DSPFrame::Resolve(const String& name)
{
    const std::any value = ResolveKeyPath(name);
    // The pointer form of any_cast yields null on a mismatch instead of throwing. It needs the
    // exact pointer type, so a path that ends at another kind, or at nothing, gives null.
    if (Param* const* param = std::any_cast<Param*>(&value))
        return *param;
    return nullptr;
}

} // namespace UI
