#pragma once

#include "kvbase/util/String.h"

namespace UI {

// Reports an opened dialog to the test-automation bridge for as long as it lives: its caption
// and text when it opens, "DLOG Dismissed" with the text (the caption when the text is empty)
// when it closes. UI thread only.
class DialogReport {
public:
    DialogReport(const String& caption, const String& text);
    DialogReport(const DialogReport&) = delete;
    DialogReport& operator=(const DialogReport&) = delete;
    ~DialogReport();

private:
    String caption_;
    String text_;
};

} // namespace UI
