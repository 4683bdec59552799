// The home window of the windowed program: the Navigator while a document is open, the
// Welcome window while none is; showing one closes the other. The program shows it at
// start, after every open (and New) and after Close Document. Nothing in a run without
// windows. Main thread.
#pragma once

// Whether a local or a server document is open.
bool AnyDocumentOpen();
// The Navigator brought to the front (opened when closed); with no document, the Welcome
// window.
void ShowNavigator();
// The Welcome window (opened when closed) and no Navigator; with a document, the Navigator.
void ShowWelcomeWindow();
// The home window closed and shown afresh.
void RefreshHomeWindow();
