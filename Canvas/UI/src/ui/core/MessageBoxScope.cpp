#include "ui/core/MessageBoxScope.h"

#include "ui/core/TestAutomation.h"

namespace UI {

MessageBoxScope::MessageBoxScope(const String& caption, const String& text) : caption_(caption), text_(text)
{
    TestAutomation::RecordDialog(caption_, text_);
}

MessageBoxScope::~MessageBoxScope()
{
    TestAutomation::Log("DLOG Dismissed", text_.IsEmpty() ? caption_ : text_, 0);
}

} // namespace UI
