#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/PlatformSupportFactory.h"

#include <string>

namespace UI::Native {

// Modal message boxes. While one is up every other enabled top-level window of the thread is
// disabled; the String forms report the box to the test-automation bridge. Icon kinds: 0 none,
// 1 stop, 2 exclamation, 3 question, 4 information. A box that cannot be shown counts as not
// confirmed. UI thread only.
void ShowMessageBox(NativeWindow owner, const String& caption, const String& text, bool systemModal, int iconKind);
// True when OK is chosen; defaultCancel makes Cancel the default button.
bool AskOkCancel(NativeWindow owner, const String& caption, const String& text, bool defaultCancel, bool systemModal,
                 int iconKind);
// True when Yes is chosen; defaultNo makes No the default button.
bool AskYesNo(NativeWindow owner, const String& caption, const String& text, bool defaultNo, bool systemModal,
              int iconKind);
// Wide texts, OK button, no report.
void ShowMessageBoxWide(NativeWindow owner, const std::u16string& caption, const std::u16string& text, bool ignored,
                        bool systemModal, int iconKind);

} // namespace UI::Native
