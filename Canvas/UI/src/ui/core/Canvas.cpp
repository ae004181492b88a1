/*
 * Holds what the frames of one user interface share, such as settings, palette, fonts, caches and
 * published values, and runs the tool tips. Mouse events and the periodic Tick drive a tip
 * together: an event arms a rest timer, Tick looks for the window under the pointer once the time
 * is up, and ShowToolTip and HideToolTip work on a single host window. Frames and windows are kept
 * as raw pointers, so UnregisterFrame and ForgetWindow must be called before they are destroyed.
 * Several helpers, among them the tip's host, are made on first use.
 */
#include "ui/core/Canvas.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/DesignHooks.h"
#include "ui/core/Dialog.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Palette.h"
#include "ui/core/PropertyTypes.h"
#include "ui/core/StringWidthCache.h"
#include "ui/core/TestAutomation.h"
#include "ui/core/TextImageCache.h"
#include "ui/core/ToolTip.h"
#include "ui/core/UICodeToken.h"
#include "ui/core/Window.h"

#include <algorithm>

namespace UI {

namespace {

constexpr const char* kSettingsRoot = "SOFTWARE/Tolvane";

Native::PlatformSupportFactory& Platform()
{
    return Native::PlatformSupportFactory::Instance();
}

// Where the tip logic looks: the real pointer on a real screen.
Point PointerOnScreen()
{
    // When the platform gives no position, a default Point stands in, so callers have no error
    // path.
    return Platform().GetCursorPosition().ValueOr(Point {});
}

// Ticks wrap at 32 bits: compare by distance, not by value.
bool Reached(uint32_t now, uint32_t since, uint32_t delay)
{
    // Unsigned subtraction survives the wrap: since 0xFFFFFFF0 and now 0x10 give 0x20, so 32 ticks
    // have passed.
    return now - since >= delay;
}

} // namespace

Canvas::Canvas(const String& name, int productCode, int secondCode, const String& thirdText, const String& layoutFolder,
               bool stringWidthCacheAllowed, const String& cacheFolder)
    : name_(name), productCode_(productCode), secondCode_(secondCode), thirdText_(thirdText),
      layoutFolder_(layoutFolder), stringWidthCacheAllowed_(stringWidthCacheAllowed),
      overrideSettingName_(String("ResourceOverridePath") + "." + name), palette_(std::make_unique<Palette>())
{
    const bool forceSystemFonts = Util::ConfigFile(kSettingsRoot).GetBool("ForceSystemFontRenderer", false);
    // Without the cache the pointer stays null, which is also the case when the setting forces the
    // system font renderer although the caller allows a cache.
    if (stringWidthCacheAllowed_ && !forceSystemFonts) {
        stringWidthCache_ = std::make_shared<StringWidthCache>(cacheFolder);
    }
    fallbackFontsCreated_ = 0;
    // No application object yet, so no token to take.
    settings_ = std::make_shared<Util::ConfigFile>(kSettingsRoot);
    // The key holds the canvas's name, so a canvas called "Mixer" reads
    // "ResourceOverridePath.Mixer". The folder itself is set on the one shared ResourceManager.
    const String overrideFolder = settings_->GetString(overrideSettingName_, String());
    Util::ResourceManager::Instance().SetOverride(Util::Path::AsFolder(overrideFolder));
    RegisterBuiltInPropertyTypes(serializer_);
    // Comes last, so that an automation request finds a canvas whose members are set up.
    TestAutomation::SetCanvas(this);
}

Canvas::~Canvas()
{
    // Comes first, so that an automation request from here on gets an error and does not reach a
    // canvas being taken down.
    TestAutomation::SetCanvas(nullptr);
    // Frames that outlive the canvas no longer tell its design aid.
    if (designAid_)
        for (Frame* frame : frames_)
            designAid_->DetachFrom(frame->GetDesignHooks());
    // The aid was made on its host's frame, so it goes before that host.
    designAid_.reset();
    paletteEditorHost_.reset();
    designAidHost_.reset();
    settings_.reset();
    textFilter = nullptr;
    stringWidthCache_.reset();
    codeToken_.reset();
    translator_.reset();
    // From here on the palette getters return nothing; they test the pointer, so a window
    // destroyed further down can still ask.
    palette_.reset();
    // Cleared before the host goes: a ForgetWindow call for the tip window during the teardown
    // then matches nothing and leaves the host alone.
    toolTipWindow_ = nullptr;
    toolTipHost_.reset();
}

std::any Canvas::ValueForKey(const String& key)
{
    auto found = published_.find(key);
    return found == published_.end() ? std::any() : found->second;
}

std::set<String> Canvas::AllKeys() const
{
    std::set<String> keys;
    for (const auto& entry : published_)
        keys.insert(entry.first);
    return keys;
}

void Canvas::SetValueForKey(const String& key, std::any value)
{
    // emplace does not overwrite: a key that is already published keeps its first value until
    // RemoveValueForKey is called.
    published_.emplace(key, std::move(value));
}

void Canvas::RemoveValueForKey(const String& key)
{
    published_.erase(key);
}

Language::Translator& Canvas::GetTranslator()
{
    if (!translator_)
        translator_ = std::make_unique<Language::Translator>();
    return *translator_;
}

void Canvas::RegisterFrame(Frame* frame)
{
    // A second registration is ignored, so Tick reaches a frame once per round.
    if (std::find(frames_.begin(), frames_.end(), frame) == frames_.end())
        frames_.push_back(frame);
}

void Canvas::UnregisterFrame(Frame* frame)
{
    std::erase(frames_, frame);
    // These roles are raw pointers into the same set of frames and would dangle if they were not
    // cleared with the entry.
    if (mainFrame_ == frame)
        mainFrame_ = nullptr;
    if (defaultFrame_ == frame)
        defaultFrame_ = nullptr;
    if (keyForwardFrame_ == frame)
        keyForwardFrame_ = nullptr;
}

void Canvas::SetPalette(std::unique_ptr<Palette> palette)
{
    // Null is accepted; the palette functions then return nothing or do nothing.
    palette_ = std::move(palette);
}

std::optional<uint32_t> Canvas::GetPaletteColor(const String& name) const
{
    return palette_ ? palette_->GetColor(name) : std::nullopt;
}

std::optional<uint8_t> Canvas::GetPaletteAlpha(const String& name) const
{
    return palette_ ? palette_->GetAlpha(name) : std::nullopt;
}

std::optional<bool> Canvas::GetPaletteBool(const String& name) const
{
    return palette_ ? palette_->GetBool(name) : std::nullopt;
}

std::optional<int> Canvas::GetPaletteInt(const String& name) const
{
    return palette_ ? palette_->GetInt(name) : std::nullopt;
}

void Canvas::SetPaletteColor(const String& name, std::optional<uint32_t> value)
{
    // Colours and alphas are replaced, never removed.
    if (palette_ && value)
        palette_->SetColor(name, *value);
}

void Canvas::SetPaletteAlpha(const String& name, std::optional<uint8_t> value)
{
    // Colours and alphas are replaced, never removed.
    if (palette_ && value)
        palette_->SetAlpha(name, *value);
}

void Canvas::SetPaletteBool(const String& name, std::optional<bool> value)
{
    // An empty value is passed on to the palette, unlike for colours and alphas.
    if (palette_)
        palette_->SetBool(name, value);
}

void Canvas::SetPaletteInt(const String& name, std::optional<int> value)
{
    if (palette_)
        palette_->SetInt(name, value);
}

void Canvas::ListPaletteColorNames(std::vector<String>& names) const
{
    if (palette_)
        palette_->ListColorNames(names);
}

void Canvas::ListPaletteAlphaNames(std::vector<String>& names) const
{
    if (palette_)
        palette_->ListAlphaNames(names);
}

void Canvas::ListPaletteBoolNames(std::vector<String>& names) const
{
    if (palette_)
        palette_->ListBoolNames(names);
}

void Canvas::ListPaletteIntNames(std::vector<String>& names) const
{
    if (palette_)
        palette_->ListIntNames(names);
}

void Canvas::SetFont(unsigned index, std::shared_ptr<Font> font)
{
    // The index is widened before the addition, so the largest unsigned value does not wrap to 0
    // where size_t is wider. Slots in between are null: setting font 3 first leaves 0 to 2 empty.
    if (fonts_.size() < size_t(index) + 1)
        fonts_.resize(size_t(index) + 1);
    fonts_[index] = std::move(font);
}

std::shared_ptr<Font> Canvas::GetFont(checked_value<unsigned> index, bool strict) const
{
    if (fonts_.empty())
        return nullptr;
    if (!index)
        return fonts_.front();
    // An index inside the list returns its slot even when that is null; the first font replaces
    // only a missing index or, when not strict, one past the end.
    if (*index < fonts_.size())
        return fonts_[*index];
    return strict ? nullptr : fonts_.front();
}

std::shared_ptr<Font> Canvas::GetFallbackFont(checked_value<unsigned> index)
{
    static const char* const kPrimaryFaces[] = {"Arial Unicode MS", "New Gulim", "Microsoft JhengHei"};
    // No index counts as 0 here, so the first font is made before it is returned below. Each of
    // the three fonts is made once, when first asked for, with one bit each in
    // fallbackFontsCreated_: index 2 sets the value 4 and leaves slots 0 and 1 null until their
    // turn.
    const unsigned wanted = index.ValueOr(0);
    if (wanted < 3 && (fallbackFontsCreated_ & (1u << wanted)) == 0) {
        if (fallbackFonts_.size() < wanted + 1)
            fallbackFonts_.resize(wanted + 1);
        // Marked first: a font being made may ask for the default fonts itself.
        fallbackFontsCreated_ |= 1u << wanted;
        FontDescription description(kPrimaryFaces[wanted], 12.0f, 0);
        description.fallbackFaceName = "Arial";
        // The font is made before the slot is looked up, as C++17 orders an assignment, so a
        // nested call that enlarges the vector does no harm. A nested call for the same index gets
        // the null slot.
        fallbackFonts_[wanted] = std::make_shared<Font>(this, description);
    }
    if (fallbackFonts_.empty())
        return nullptr;
    if (!index)
        return fallbackFonts_.front();
    // Index 3 and above has no face of its own and falls back to slot 0, whatever that holds.
    return *index < fallbackFonts_.size() ? fallbackFonts_[*index] : fallbackFonts_.front();
}

void Canvas::PopDrawingWindow(Window* window)
{
    // Only the innermost window is popped; a call for another window or on an empty stack changes
    // nothing.
    if (!drawing_.empty() && drawing_.back() == window)
        drawing_.pop_back();
}

void Canvas::AddTextCachingWindow(Window* window)
{
    if (window != nullptr && std::find(textCacheRoots_.begin(), textCacheRoots_.end(), window) == textCacheRoots_.end())
        textCacheRoots_.push_back(window);
}

Window* Canvas::FindTextCachingWindow(const Window* window) const
{
    // With nested roots the one added first wins, not the nearest.
    for (Window* root : textCacheRoots_) {
        if (window != nullptr && window->IsDescendantOf(root, true))
            return root;
    }
    return nullptr;
}

TextImageCache& Canvas::GetTextImageCache()
{
    if (!textImageCache_)
        textImageCache_ = std::make_unique<TextImageCache>();
    return *textImageCache_;
}

uint32_t Canvas::Now()
{
    return Platform().GetTickCount();
}

Frame* Canvas::GetToolTipHostFrame()
{
    // SetToolTipWindow does nothing while this host is missing, so this function has to be called
    // before it.
    if (!toolTipHost_) {
        toolTipHost_ = Platform().CreateHostWindow(this, "ToolTip HostWindow", nullptr, nullptr);
        Frame* frame = toolTipHost_->GetFrame();
        frame->SetPaintEnabled(true);
        // Keeps the tip's frame out of ReloadDesignSettings.
        frame->SetDesignExcluded(true);
        // A tip that appears must not take the activation from the window the user works in.
        toolTipHost_->SetActivateOnShow(false);
        Native::HostWindowStyle style;
        style.popup = true;
        style.topmost = true;
        toolTipHost_->OpenAt(0, 0, "ToolTip HostWindow", {0, 0, 0, 0}, false, false, style, false);
    }
    return toolTipHost_->GetFrame();
}

void Canvas::ResetTipState()
{
    shownFor_ = nullptr;
    lastTipWindow_ = nullptr;
    lastCheckTick_ = 0;
    // A separate flag is needed because 0 is also a valid tick and cannot mean "not checked yet".
    checkedOnce_ = false;
    restTick_ = 0;
    hiddenTick_ = 0;
    recentlyHidden_ = false;
    armed_ = false;
    lastMousePosition_.reset();
}

void Canvas::SetToolTipWindow(Window* window)
{
    // This makes a rule the other tip functions rely on: while toolTipWindow_ is set, its host
    // exists.
    if (!toolTipHost_)
        return;
    toolTipWindow_ = window;
    ResetTipState();
    toolTipHost_->GetFrame()->SetRootWindow(window);
}

void Canvas::OnFrameMouseEvent(Frame* frame, const MouseEvent& event)
{
    const Point& point = event.position;
    const bool moved = event.kind == MouseEventKind::Move;
    // Events from the tip's own frame are left out, or the tip would react to the pointer passing
    // over itself.
    if (!toolTipHost_ || frame == toolTipHost_->GetFrame())
        return;
    // lastTipWindow_ keeps a tip from coming back while the pointer stays on its window; once the
    // pointer leaves, that window may show its tip again.
    if (lastTipWindow_ != nullptr && !lastTipWindow_->GetVisibleFrameRect().Contains(point))
        lastTipWindow_ = nullptr;
    if (shownFor_ != nullptr && (!moved || !shownFor_->GetVisibleFrameRect().Contains(point)))
        HideToolTip();
    // Any event other than a move also ends the quick reshow. This has to follow HideToolTip,
    // which has just set both values.
    if (!moved) {
        hiddenTick_ = 0;
        recentlyHidden_ = false;
    }
    // A move to the same position does not restart the timer. HideToolTip clears
    // lastMousePosition_, so the event that hid a tip always passes this test and starts the wait
    // for the next one.
    if (shownFor_ == nullptr && (!moved || !lastMousePosition_ || *lastMousePosition_ != point)) {
        restTick_ = Now();
        armed_ = true;
    }
    lastMousePosition_ = point;
}

void Canvas::Tick()
{
    // A frame's tick may destroy another frame (design mode switched off closes its host window):
    // only the frames still registered are ticked.
    for (Frame* frame : std::vector<Frame*>(frames_))
        if (std::find(frames_.begin(), frames_.end(), frame) != frames_.end())
            frame->Tick();
    if (toolTipWindow_ != nullptr && toolTipHost_) {
        const uint32_t now = Now();
        // Shortly after a tip was hidden the next one comes without delay. With a reshowWindow_ of
        // 100 and a tip hidden at tick 1000, ticks 1000 to 1100 give a delay of 0, and from 1101
        // the full initialDelay_ applies.
        const uint32_t delay = recentlyHidden_ && !Reached(now, hiddenTick_, reshowWindow_ + 1) ? 0 : initialDelay_;
        if (armed_ && Reached(now, restTick_, delay)) {
            // One rest gives one search: if it finds nothing, the next search waits until the
            // timer is armed again.
            armed_ = false;
            restTick_ = 0;
            const Point cursor = PointerOnScreen();
            const Native::NativeWindow under = WindowFromPoint(cursor);
            // A frame without a native window reports 0, so 0 must not count as a match.
            auto frame = std::find_if(frames_.begin(), frames_.end(),
                                      [under](const Frame* f) { return under != 0 && f->GetNativeWindow() == under; });
            if (frame != frames_.end()) {
                const Point origin = (*frame)->GetScreenOrigin();
                // The pointer is in screen coordinates while the search works in the frame's,
                // hence the subtraction.
                Window* hit = SearchFrame(*frame, {cursor.x - origin.x, cursor.y - origin.y});
                if (hit != nullptr && !hit->IsToolTipBarrier())
                    ShowToolTip(hit);
            }
        }
        // The pointer can leave the frame without a further mouse event reaching it, so its
        // position is also polled while a tip is up, at most once per reshowWindow_ after the
        // first check.
        if (shownFor_ != nullptr && (!checkedOnce_ || Reached(now, lastCheckTick_, reshowWindow_))) {
            lastCheckTick_ = now;
            checkedOnce_ = true;
            const Point origin = shownFor_->GetFrame()->GetScreenOrigin();
            const Rect visible = shownFor_->GetVisibleFrameRect();
            const Rect onScreen {visible.left + origin.x, visible.right + origin.x, visible.top + origin.y,
                                 visible.bottom + origin.y};
            if (!onScreen.Contains(PointerOnScreen())) {
                HideToolTip();
                // HideToolTip has disarmed the timer. Arming it again lets the window now under
                // the pointer show its tip although no mouse event came.
                restTick_ = Now();
                armed_ = true;
                lastTipWindow_ = nullptr;
            }
        }
    }
    TestAutomation::Tick();
}

bool Canvas::HasTip(const Window* window)
{
    // An owned window uses its owner's tip. A window may also ask for a tip without having text,
    // so that toolTipRequested is still raised for it.
    const Window* source = window->GetOwner() != nullptr ? window->GetOwner() : window;
    return !source->GetToolTip().IsEmpty() || source->GetTipWithoutText();
}

bool Canvas::IsCovered(const Window* window, const Point& point) const
{
    // Checks the window and each of its ancestors against the siblings in front of them, since a
    // dialog over any ancestor hides the window too. Later siblings are in front, and only visible
    // dialogs count as cover.
    for (const Window* level = window; level != nullptr; level = level->GetParent()) {
        const std::vector<Window*>& siblings = level->GetParent() != nullptr ? level->GetParent()->GetChildren()
                                                                             : level->GetFrame()->GetTopLevelWindows();
        auto at = std::find(siblings.begin(), siblings.end(), level);
        // A window that its parent or frame does not list counts as covered, so it gets no tip.
        if (at == siblings.end())
            return true;
        for (++at; at != siblings.end(); ++at) {
            const Window* sibling = *at;
            if (sibling->IsVisibleUpTo(nullptr) && dynamic_cast<const Dialog::Base*>(sibling) != nullptr &&
                sibling->GetVisibleFrameRect().Contains(point))
                return true;
        }
    }
    return false;
}

Window* Canvas::SearchWindow(Window* window, const Point& point) const
{
    if (!window->GetVisibleFrameRect().Contains(point))
        return nullptr;
    const std::vector<Window*>& children = window->GetChildren();
    // Goes from front to back and children before their parent, so the innermost window at the
    // point wins.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (!(*child)->IsVisible())
            continue;
        if (Window* hit = SearchWindow(*child, point))
            return hit;
    }
    // Tested after the children, so windows inside a barrier still show their tips. Returning the
    // barrier itself ends the search, and Tick then shows nothing, so nothing behind it is found.
    if (window->IsToolTipBarrier())
        return window;
    if (HasTip(window) && window != lastTipWindow_ && !IsCovered(window, point))
        return window;
    return nullptr;
}

Window* Canvas::SearchFrame(const Frame* frame, const Point& point) const
{
    if (frame->IsDesignMode())
        return nullptr;
    const std::vector<Window*>& windows = frame->GetTopLevelWindows();
    auto top = windows.rbegin();
    // While there is a focus indicator, the frontmost top-level window is passed over.
    if (frame->GetFocusIndicator() != nullptr && top != windows.rend())
        ++top;
    for (; top != windows.rend(); ++top) {
        if (!(*top)->IsVisible())
            continue;
        if (Window* hit = SearchWindow(*top, point))
            return hit;
    }
    return nullptr;
}

void Canvas::ShowToolTip(Window* window)
{
    if (toolTipWindow_ == nullptr || window == nullptr)
        return;
    tipInProgress_ = true;
    // A handler of toolTipRequested may call HideToolTip, which sets this flag; the tip is then
    // given up before anything is shown. The handler may also remove the tip window, so that is
    // tested again afterwards.
    tipCancelled_ = false;
    window->toolTipRequested(window);
    const bool cancelled = tipCancelled_;
    tipInProgress_ = false;
    tipCancelled_ = false;
    if (cancelled || toolTipWindow_ == nullptr)
        return;
    shownFor_ = window;
    lastTipWindow_ = window;
    const Window* source = window->GetOwner() != nullptr ? window->GetOwner() : window;
    // Read only after the signal, so a handler can still set the text for this tip.
    const String text = source->GetToolTip();
    // shownFor_ stays set although nothing is shown, so the rest timer is not restarted while the
    // pointer moves within this window.
    if (text.IsEmpty()) {
        toolTipWindow_->Hide();
        return;
    }
    // A tip window of another class is shown with the content it already has.
    if (auto* tip = dynamic_cast<ToolTip*>(toolTipWindow_))
        tip->SetText(text);
    toolTipWindow_->Show();
    const int width = toolTipWindow_->Width();
    const int height = toolTipWindow_->Height();
    const Point cursor = PointerOnScreen();
    // The tip starts 20 pixels below the pointer, and right and bottom are inclusive: a tip of 120
    // by 30 at pointer (300, 200) asks for 300 to 419 across and 220 to 249 down before it is
    // fitted to the work area.
    const Rect placed = Platform().FitRectToWorkArea(
        {cursor.x, cursor.x + width - 1, cursor.y + 20, cursor.y + 20 + height - 1});
    toolTipHost_->SetWindowRect(placed.left, placed.top, placed.Width(), placed.Height());
    toolTipHost_->Show(false);
}

void Canvas::HideToolTip()
{
    // Set before the early return, so that a call from a toolTipRequested handler cancels the tip
    // in any case.
    tipCancelled_ = true;
    tipInProgress_ = true;
    if (toolTipWindow_ == nullptr || !toolTipHost_)
        return;
    // Only a tip that was really on the screen starts the period of quick reshow.
    if (toolTipHost_->IsVisible()) {
        toolTipHost_->Hide();
        hiddenTick_ = Now();
        recentlyHidden_ = true;
    }
    shownFor_ = nullptr;
    restTick_ = 0;
    armed_ = false;
    lastMousePosition_.reset();
}

void Canvas::ForgetWindow(Window* window)
{
    if (window == nullptr)
        return;
    if (window == lastTipWindow_)
        lastTipWindow_ = nullptr;
    if (window == shownFor_)
        HideToolTip();
    // Takes the window out of its host as well, and starts the tip logic afresh.
    if (window == toolTipWindow_)
        SetToolTipWindow(nullptr);
    std::erase(textCacheRoots_, window);
    // Asks the pointer and not GetTextImageCache, which would make a cache just to forget a
    // window.
    if (textImageCache_)
        textImageCache_->Forget(window);
}

Native::NativeWindow Canvas::GetDialogOwnerWindow() const
{
    const Native::NativeWindow mainWindow = mainFrame_ != nullptr ? mainFrame_->GetNativeWindow() : 0;
    const Native::NativeWindow active = Platform().GetActiveWindow();
    if (active == 0)
        return mainWindow;
    // The first frame that is the active window, or whose direct parent is, decides. The second
    // case covers a frame embedded in another program's window, where that outer window becomes
    // the owner.
    for (const Frame* frame : frames_) {
        const Native::NativeWindow native = frame->GetNativeWindow();
        if (native == 0)
            continue;
        Native::NativeWindow candidate = 0;
        if (native == active)
            candidate = native;
        else if (Platform().GetParentWindow(native) == active)
            candidate = active;
        else
            continue;
        // A popup is replaced by its parent, one step up only; a popup without a parent leaves the
        // main window as owner.
        if (Platform().IsPopupWindow(candidate))
            candidate = Platform().GetParentWindow(candidate);
        return candidate != 0 ? candidate : mainWindow;
    }
    return mainWindow;
}

void Canvas::ShowPaletteEditor(Frame* frame)
{
    // The editor is made anew when its native window is gone; otherwise the existing one is only
    // shown again, and the frame argument plays no part.
    if (!paletteEditorHost_ || paletteEditorHost_->GetNativeWindow() == 0) {
        paletteEditorHost_ = Platform().CreateHostWindow(this, "PaletteEditor Host Window", nullptr, settings_);
        Frame* host = paletteEditorHost_->GetFrame();
        host->SetRootWindow(CreatePaletteEditor(host, settings_.get()));
        paletteEditorHost_->minClientWidth = 410;
        paletteEditorHost_->minClientHeight = 250;
        const Native::NativeWindow owner = mainFrame_ != nullptr ? mainFrame_->GetNativeWindow()
                                           : frame != nullptr    ? frame->GetNativeWindow()
                                                                 : 0;
        // The order is left, right, top, bottom with inclusive ends, so this is 410 wide, the
        // minimum set above, and 400 high.
        const Rect rect {100, 509, 100, 499};
        if (paletteEditorHost_->GetSettings())
            paletteEditorHost_->Open(owner, 0, "Palette Editor", rect, false, false, {}, false, true);
        else
            paletteEditorHost_->OpenAt(owner, 0, "Palette Editor", rect, false, false, {}, true);
        host->SetPaintEnabled(true);
        host->SetDesignExcluded(true);
    }
    paletteEditorHost_->Show(true);
}

void Canvas::EnsureDesignAid()
{
    if (designAidHost_)
        return;
    designAidHost_ = Platform().CreateHostWindow(this, "Design Aid Host Window", nullptr, settings_);
    // The aid needs the host's frame, so the host is made first.
    designAid_ = CreateDesignAid(designAidHost_->GetFrame());
}

void Canvas::ReloadDesignSettings()
{
    for (Frame* frame : frames_) {
        // The tip's and the palette editor's frames are marked as excluded and keep out of this.
        if (!frame->IsDesignExcluded())
            frame->ReloadDesignSettings();
    }
}

Native::NativeWindow Canvas::WindowFromPoint(const Point& screenPoint) const
{
    return Platform().GetScreenWindowAt(screenPoint);
}

} // namespace UI
