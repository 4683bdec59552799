// The Signing window of report and form files (File > Signing..., the analysis window's
// Signing and the "Signing…" button of Users and Security), asked for by the window
// factory's type 49, which the script windows register at start-up. Main thread.
#pragma once

#include <cstdint>

constexpr std::int16_t kSigningWindowType = 49;
constexpr std::int16_t kSigningForm = 5025;

// Whether the program holds the window (the button that opens it stays hidden without).
bool SigningWindowHeld();
// The window on the open document's users, run modally; false when it did not open.
bool RunSigningWindow();
