// Inert controls: the real control of a FORM item, built as a window would build it but
// kept hidden, so that it takes no mouse or keyboard of its own, and drawn by the pane that
// shows it (the window layout designer shows every item so, its selection and handles
// drawn over them). The controls layer makes them (InstallFormItems installs its maker);
// without a maker, or for a kind it has no inert control of, there is none. Main thread.
#pragma once

#include "platform/geometry.h"

class CForm;
class CPane;
class CTemplate;
class CView;

// Makes the control of the item in place in parent (its coordinates), under form; hidden,
// owned by the caller (Dispose), null when none.
using InertControlMaker = CPane* (*)(CView* parent, CForm& form, const CTemplate& item, const Rect& place);
void SetInertControlMaker(InertControlMaker maker);
CPane* MakeInertControl(CView* parent, CForm& form, const CTemplate& item, const Rect& place);

// Draws the inert control where it stands, through the context of the window that holds
// it, as the shown control would look: what the framework draws of it, then its native
// control's painting.
void DrawInertControl(CPane& control);
