#pragma once

#include <cstdint>

// The message vocabulary of host windows: the classic window-message numbers, key and button
// flags, so window procedures read the way they were designed and tests synthesise the same
// messages on every backend.
namespace Platform::Window {

inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_ENABLE = 0x000A;
// An edit box's text: WM_SETTEXT lParam a 0-terminated char16_t*; WM_GETTEXT wParam the
// buffer's length in units (terminator included), lParam the char16_t* buffer, answering the
// units copied; WM_GETTEXTLENGTH answers the length.
inline constexpr uint32_t WM_SETTEXT = 0x000C;
inline constexpr uint32_t WM_GETTEXT = 0x000D;
inline constexpr uint32_t WM_GETTEXTLENGTH = 0x000E;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
// Owner-drawn controls ask their owner to draw (lParam the item record) or measure an item; the
// records are the sender's, valid for the call only.
inline constexpr uint32_t WM_DRAWITEM = 0x002B;
inline constexpr uint32_t WM_MEASUREITEM = 0x002C;
// wParam the drawing font (a pointer the receiver does not own), lParam whether to redraw.
inline constexpr uint32_t WM_SETFONT = 0x0030;
// Bytes handed to a window by another sender: lParam points at a CopyDataRecord, valid for the
// call only.
inline constexpr uint32_t WM_COPYDATA = 0x004A;
// An accessibility client in this process asks a window for an object: lParam the object id
// (OBJID_CLIENT for the client area's tree). The answer is the object's Accessible pointer
// carrying one reference that the asker takes over, 0 when there is none.
inline constexpr uint32_t WM_GETOBJECT = 0x003D;
inline constexpr int64_t OBJID_CLIENT = -4;
// A top-level window's caption turns active (wParam 1) or inactive (0); sent just before
// WM_ACTIVATE. lParam is the window of ours on the other side of the change (the one taking or
// giving up activation), 0 when none or another program's. The default handling, which a
// procedure may change the arguments for, keeps that caption state (WindowSystem::
// IsCaptionActive).
inline constexpr uint32_t WM_NCACTIVATE = 0x0086;
inline constexpr uint32_t WM_CANCELMODE = 0x001F;
inline constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr uint32_t WM_NCRBUTTONDOWN = 0x00A4;
// An edit box's selection: EM_GETSEL answers start | end << 16 (units), EM_SETSEL selects
// wParam..lParam, an lParam of -1 to the end.
inline constexpr uint32_t EM_GETSEL = 0x00B0;
inline constexpr uint32_t EM_SETSEL = 0x00B1;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
// A menu or accelerator command: LOWORD(wParam) the id, HIWORD 1 from an accelerator, lParam 0.
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_TIMER = 0x0113;
// Sent to an owner while a modal loop has nothing to do.
inline constexpr uint32_t WM_ENTERIDLE = 0x0121;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
inline constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
// Registered messages are numbered from here.
inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;

// What WM_GETMINMAXINFO's lParam points at: the window sizes interactive resizing keeps to.
struct CopyDataRecord {
    uint64_t data = 0;
    uint32_t size = 0;
    const void* bytes = nullptr;
};

struct MinMaxInfo {
    struct {
        int x = 0;
        int y = 0;
    } minTrackSize, maxTrackSize;
};

inline constexpr uint64_t MK_LBUTTON = 0x0001;
inline constexpr uint64_t MK_RBUTTON = 0x0002;
inline constexpr uint64_t MK_SHIFT = 0x0004;
inline constexpr uint64_t MK_CONTROL = 0x0008;
inline constexpr uint64_t MK_MBUTTON = 0x0010;
// Not in the classic set, where Alt was read from the key state: here it travels with the event.
inline constexpr uint64_t MK_ALT = 0x0020;

inline constexpr uint64_t WA_INACTIVE = 0;
inline constexpr uint64_t WA_ACTIVE = 1;

inline constexpr uint64_t SIZE_RESTORED = 0;
inline constexpr uint64_t SIZE_MINIMIZED = 1;
inline constexpr uint64_t SIZE_MAXIMIZED = 2;

// Key messages' lParam: bit 24 an extended key, bit 30 the key was already down.
inline constexpr int64_t kKeyExtendedBit = int64_t {1} << 24;
inline constexpr int64_t kKeyPreviousStateBit = int64_t {1} << 30;

inline constexpr uint32_t VK_LBUTTON = 0x01;
inline constexpr uint32_t VK_RBUTTON = 0x02;
inline constexpr uint32_t VK_MBUTTON = 0x04;
inline constexpr uint32_t VK_BACK = 0x08;
inline constexpr uint32_t VK_TAB = 0x09;
inline constexpr uint32_t VK_CLEAR = 0x0C;
inline constexpr uint32_t VK_RETURN = 0x0D;
inline constexpr uint32_t VK_SHIFT = 0x10;
inline constexpr uint32_t VK_CONTROL = 0x11;
inline constexpr uint32_t VK_MENU = 0x12;
inline constexpr uint32_t VK_PAUSE = 0x13;
inline constexpr uint32_t VK_CAPITAL = 0x14;
inline constexpr uint32_t VK_ESCAPE = 0x1B;
inline constexpr uint32_t VK_SPACE = 0x20;
inline constexpr uint32_t VK_PRIOR = 0x21;
inline constexpr uint32_t VK_NEXT = 0x22;
inline constexpr uint32_t VK_END = 0x23;
inline constexpr uint32_t VK_HOME = 0x24;
inline constexpr uint32_t VK_LEFT = 0x25;
inline constexpr uint32_t VK_UP = 0x26;
inline constexpr uint32_t VK_RIGHT = 0x27;
inline constexpr uint32_t VK_DOWN = 0x28;
inline constexpr uint32_t VK_INSERT = 0x2D;
inline constexpr uint32_t VK_DELETE = 0x2E;
inline constexpr uint32_t VK_LWIN = 0x5B;
inline constexpr uint32_t VK_RWIN = 0x5C;
inline constexpr uint32_t VK_APPS = 0x5D;
inline constexpr uint32_t VK_NUMPAD0 = 0x60; // to VK_NUMPAD9 = 0x69
inline constexpr uint32_t VK_MULTIPLY = 0x6A;
inline constexpr uint32_t VK_ADD = 0x6B;
inline constexpr uint32_t VK_SEPARATOR = 0x6C;
inline constexpr uint32_t VK_SUBTRACT = 0x6D;
inline constexpr uint32_t VK_DECIMAL = 0x6E;
inline constexpr uint32_t VK_DIVIDE = 0x6F;
inline constexpr uint32_t VK_F1 = 0x70;
inline constexpr uint32_t VK_F4 = 0x73;
inline constexpr uint32_t VK_F5 = 0x74;
inline constexpr uint32_t VK_NUMLOCK = 0x90;
inline constexpr uint32_t VK_SCROLL = 0x91;
// The punctuation keys, by their place on a US keyboard.
inline constexpr uint32_t VK_OEM_1 = 0xBA;      // ;
inline constexpr uint32_t VK_OEM_PLUS = 0xBB;   // =
inline constexpr uint32_t VK_OEM_COMMA = 0xBC;  // ,
inline constexpr uint32_t VK_OEM_MINUS = 0xBD;  // -
inline constexpr uint32_t VK_OEM_PERIOD = 0xBE; // .
inline constexpr uint32_t VK_OEM_2 = 0xBF;      // /
inline constexpr uint32_t VK_OEM_3 = 0xC0;      // `
inline constexpr uint32_t VK_OEM_4 = 0xDB;      // [
inline constexpr uint32_t VK_OEM_5 = 0xDC;      // backslash
inline constexpr uint32_t VK_OEM_6 = 0xDD;      // ]
inline constexpr uint32_t VK_OEM_7 = 0xDE;      // '

inline constexpr uint64_t MakeWParam(uint32_t low, uint32_t high)
{
    return (low & 0xFFFFu) | (uint64_t {high & 0xFFFFu} << 16);
}
// Client points pack as two signed 16-bit halves, x low.
inline constexpr int64_t MakePointLParam(int x, int y)
{
    return static_cast<int64_t>((static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16));
}
inline constexpr int PointX(int64_t lParam)
{
    return static_cast<int16_t>(lParam & 0xFFFF);
}
inline constexpr int PointY(int64_t lParam)
{
    return static_cast<int16_t>((lParam >> 16) & 0xFFFF);
}

} // namespace Platform::Window
