/*
 * Stores the process-wide pointers and handles given by the caller; only the desktop is created
 * and disposed here.
 */
#include "ui/framework/program_parts.h"

#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/bureaucrat.h"
#include "ui/framework/desktop.h"
#include "ui/framework/wait_cursor.h"

void InstallApplication(CApplication* application, CWaitCursor* waitCursor, CDecorator* decorator) {
  gApplication = application;
  gGopher = application;
  gWaitCursor = waitCursor;
  gDecorator = decorator;
}

void InstallFrame(Hwnd frame) {
  if (!frame) {
    // The desktop is disposed while gApplicationFrame still holds the frame's handle.
    if (gDesktop) gDesktop->Dispose();
    gDesktop = nullptr;
    gApplicationFrame = 0;
    return;
  }
  // Set first, so the handle is already in place while the desktop initialises.
  gApplicationFrame = frame;
  gDesktop = new CDesktop;
  gDesktop->Init(frame);
}

void InstallMenuBar(CBartender* bartender, Hwnd statusLine) {
  gBartender = bartender;
  gStatusWindow = statusLine;
}
