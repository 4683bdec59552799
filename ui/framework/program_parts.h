// The program's parts the framework reaches process-wide, installed by the composition root
// when the program starts and removed at its end, each through one call here: the
// application with its busy cursor and window stagger, the frame window with the desktop
// inside it, and the frame's menu bar with its status line.
#pragma once

#include "platform/window/window_types.h"

class CApplication;
class CBartender;
class CWaitCursor;
struct CDecorator;

// The application, also the first command target, its busy cursor and its window stagger;
// all null at the end.
void InstallApplication(CApplication* application, CWaitCursor* waitCursor, CDecorator* decorator);
// The frame window as it is created: the desktop is made inside it. 0 at the end disposes
// the desktop.
void InstallFrame(Hwnd frame);
// The frame's menu bar and the status line that shows its help; null and 0 at the end.
void InstallMenuBar(CBartender* bartender, Hwnd statusLine);
