// The handle types of the headless controls layer. Handles are pointer-sized, as the
// platform's are in 64-bit processes; 0 means "none".
// Thread-safety: plain values.
#pragma once

#include <cstdint>

namespace kv::vcl {

using HWND = std::uintptr_t;
using HKEY = std::uintptr_t;
// Pointer-sized data passed with a command (help data, message parameters).
using DWORD_PTR = std::uintptr_t;

// The desktop window: the owner of top-level windows that no application window owns.
inline constexpr HWND DesktopWindowHandle = 0x10010;
inline HWND GetDesktopWindow() { return DesktopWindowHandle; }

}  // namespace kv::vcl
