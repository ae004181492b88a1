#pragma once

#include "ui/core/Window.h"

namespace UI {

// The bar between two panes. It keeps the two numbers its owner gives it and paints nothing of
// its own; a subclass draws it. UI thread only.
class Splitter : public Window {
public:
    Splitter(Frame* frame, Window* parent, const String& name, int first, int second)
        : Window(frame, parent, name), first_(first), second_(second)
    {
    }

    int GetFirst() const { return first_; }
    int GetSecond() const { return second_; }

private:
    int first_;
    int second_;
};

} // namespace UI
