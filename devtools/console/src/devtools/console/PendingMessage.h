#pragma once

#include "kvbase/util/text/String.h"

#include <optional>
#include <utility>

namespace DevTools {

// The one console message waiting to be shown; a message posted while one waits is lost.
class PendingMessage {
public:
    // False, keeping the waiting one, when a message waits already.
    bool Post(const String& title, const String& text)
    {
        if (waiting_)
            return false;
        waiting_ = true;
        title_ = title;
        text_ = text;
        return true;
    }
    // Ends the wait; the message when both its texts are not empty.
    std::optional<std::pair<String, String>> Take()
    {
        waiting_ = false;
        std::pair<String, String> message {std::exchange(title_, String()), std::exchange(text_, String())};
        if (message.first.IsEmpty() || message.second.IsEmpty())
            return std::nullopt;
        return message;
    }

private:
    bool waiting_ = false;
    String title_;
    String text_;
};

} // namespace DevTools
