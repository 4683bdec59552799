// The message fetch of the layer's nested loops (menus, drop-down lists, dialogs): the
// next message, or the end of the loop when WM_QUIT arrives (posted again, so the
// program's own loop ends too) or when no input can ever come.
#pragma once

#include "platform/window/window_types.h"

class CWindowSystem;

// True with a message in msg; false when the nested loop must end.
bool GetModalMessage(CWindowSystem& ws, Msg& msg);

// The pop-up such a loop tracks (an open menu, a drop-down list): a bordered, topmost
// tool window of the class at the screen rectangle, owned by owner, not yet shown. Its
// class answers WM_GETMINMAXINFO with AllowAnySize, as pop-ups are as small as their lines.
Hwnd CreateTrackedPopup(CWindowSystem& ws, const char* className, const Rect& screen, Hwnd owner);
void AllowAnySize(LParam minMaxInfo);
