#pragma once
// The DPI Brindle's windows are shown at. The programs declare themselves per-monitor aware
// (their manifests), so Windows draws them at the monitor's own DPI instead of stretching a
// 96-DPI bitmap: what the dialog manager does not scale by itself (the list's images and
// column widths) follows the DPI here.

#include <windows.h>

namespace brindle::win32 {

// The DPI the screen has at 100 %, for which the pixel sizes in the code are given.
inline constexpr UINT kBaseDpi = USER_DEFAULT_SCREEN_DPI;

// The window's DPI: GetDpiForWindow where the system has it (Windows 10 1607 and later), else
// the screen's (LOGPIXELSX), which is every monitor's on older systems.
UINT dpiOf(HWND window);

// pixels given at 96 DPI, at dpi.
inline int scaledToDpi(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kBaseDpi));
}

}  // namespace brindle::win32
