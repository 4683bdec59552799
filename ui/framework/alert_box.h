// The alerts of the windowed program: every DoAlert, AskYesNo and ErrorAlert of the engine
// reaches the UI port, whose windowed form shows it here as a task-modal message box of
// the window layer. The alert composes the box from the request: its text (message, a
// blank line, detail; at most 2520 bytes), an icon by kind (0 and 2 a warning, 1 a note),
// a Help button when a help topic is given (it sends the help command, the box stays), the
// time-out pressing the first button, and the buttons: the kit's own OK for the default
// set, else the titles (at most 32 bytes, localised) with "&" before the first letter of
// the first and the second unless it is an "H" at the second character or the second
// titles share their second character. The answer: 1, 2 or 3 for the buttons; Escape 3
// when there are two or three buttons, else 2. While it shows, the alerts-on-screen count
// is raised and the help topic is current. Main thread only.
#pragma once

#include <string>

#include "platform/ui_port.h"
#include "platform/window/dialogs.h"

// The button set of a request: 0 one button, 1 two, 3 three.
int AlertButtonSet(const AlertRequest& request);
// The message box a request becomes.
MessageBoxParams AlertBoxParams(const AlertRequest& request);
// Shows the request as a box owned by the dialog parent window and answers as above.
int ShowAlertBox(const AlertRequest& request);

// The help topic of the alert on screen ("" when none).
const std::string& CurrentAlertHelpTopic();
// Whether the last alert ended by its time-out.
bool AlertTimedOut();
