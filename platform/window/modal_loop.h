// The message fetch of the layer's nested loops (menus, drop-down lists, dialogs): the
// next message, or the end of the loop when WM_QUIT arrives (posted again, so the
// program's own loop ends too) or when no input can ever come.
#pragma once

#include "platform/window/window_types.h"

class CWindowSystem;

// True with a message in msg; false when the nested loop must end.
bool GetModalMessage(CWindowSystem& ws, Msg& msg);
