#pragma once

namespace UI {

// A key hook of a host window: sees keys before the frame (phase 0) and those the frame left
// (phase 1). Types: 0 down, 1 up, 2 character. passToHost sends an unhandled key straight on to
// the window that gets forwarded keys. UI thread.
class KeyboardMessageHandler {
public:
    virtual ~KeyboardMessageHandler() = default;
    virtual bool HandleKey(int phase, int type, int key, int rawKey, unsigned modifiers, bool repeat,
                           bool& passToHost) = 0;
};

} // namespace UI
