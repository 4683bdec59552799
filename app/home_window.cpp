/*
 * Keeps the home window in step with whether a document is open. Each show function closes the
 * other window, then reuses its own if it is already up.
 */
#include "app/home_window.h"

#include "documents/document_hooks.h"
#include "documents/document_open.h"
#include "enquiry/analysiswin/navigator_window.h"
#include "enquiry/analysiswin/welcome_window.h"
#include "foundation/app_flags.h"
#include "ui/framework/desktop.h"
#include "ui/framework/window.h"

namespace {

bool WindowsShow() { return !HeadlessFlag && gDesktop; }

void CloseNavigator() {
  if (CNavigator6* navigator = NavigatorWindow()) navigator->Close(false);
}

}  // namespace

bool AnyDocumentOpen() { return LocalDocumentIsOpen() || DocumentHooks().IsServerClient(); }

void ShowNavigator() {
  if (!WindowsShow()) return;
  // The two show functions pass on to each other under opposite conditions, so a call is handed
  // over once at most.
  if (!AnyDocumentOpen()) return ShowWelcomeWindow();
  CloseWelcomeWindow();
  if (CNavigator6* open = NavigatorWindow()) {
    // The document may have changed under it: its panels are read again.
    open->RequestNavigatorReload();
    if (open->window) gDesktop->SelectWindow(open->window);
    return;
  }
  OpenNavigatorWindow();
}

void ShowWelcomeWindow() {
  if (!WindowsShow()) return;
  if (AnyDocumentOpen()) return ShowNavigator();
  CloseNavigator();
  if (!WelcomeWindow()) OpenWelcomeWindow();
}

void RefreshHomeWindow() {
  if (!WindowsShow()) return;
  // Both close first; an open Navigator would otherwise only be reloaded.
  CloseNavigator();
  CloseWelcomeWindow();
  ShowNavigator();
}
