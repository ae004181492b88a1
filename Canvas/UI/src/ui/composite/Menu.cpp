/*
 * Creates a menu that is hidden from the start and stays inert: the mouse handlers decline each
 * event, the hit test finds no item, and opening, highlighting or laying out changes nothing.
 */
#include "ui/composite/Menu.h"

#include "ui/controls/Text.h"

namespace UI {

Menu::Menu(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    SetLayoutMode(kLayoutHidden);
    Hide();
}

Menu::~Menu() = default;

void Menu::OnBoundsChanged() {}
bool Menu::OnMouseDown(const Point&, unsigned) { return false; }
bool Menu::OnRightMouseDown(const Point&, unsigned) { return false; }
bool Menu::OnRightMouseUp(const Point&, unsigned) { return false; }
bool Menu::OnMouseMove(const Point&, unsigned) { return false; }
std::optional<int> Menu::HitTest(const Point&) const { return std::nullopt; }
// Reads neither the text nor the submenu; AddItem returns the same spare_ signal, so callers of
// both share it.
std::shared_ptr<Menu::ActivationSignal> Menu::AddTextItem(const String&, Menu*) { return spare_; }
std::shared_ptr<Menu::ActivationSignal> Menu::AddItem(std::shared_ptr<Text>, Menu*) { return spare_; }
void Menu::Clear() {}
void Menu::Open() {}
void Menu::Close() {}
void Menu::SetHighlight(int, bool) {}
void Menu::SetOpenPoint(int, int, bool) {}
void Menu::Layout() {}
void Menu::UpdateSize() {}

} // namespace UI
