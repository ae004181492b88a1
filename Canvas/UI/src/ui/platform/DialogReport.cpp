#include "ui/platform/DialogReport.h"

#include "ui/platform/TestAutomation.h"

namespace UI {

DialogReport::DialogReport(const String& caption, const String& text) : caption_(caption), text_(text)
{
    TestAutomation::RecordDialog(caption_, text_);
}

DialogReport::~DialogReport()
{
    TestAutomation::Log("DLOG Dismissed", text_.IsEmpty() ? caption_ : text_, 0);
}

} // namespace UI
