// The built-ins through which a script talks to the person at the machine: Alert (through
// the UI port: a run without windows logs "[ALERT] ..." and answers 0), Say (no speech
// engine: nothing happens), and the clipboard pair GetClipboardText and PutClipboardText.
// Reading the clipboard needs the user's leave per script, once or for good (the
// persistent value "__<script>.clipboard_access"); a run without windows cannot ask, so
// only a script given leave for good reads it. The clipboard is the window layer's,
// installed by the composition root. Registered from data/intrinsics/alert.tsv. Main thread.
#pragma once

#include <string>

class CParser;
class MClipboard;

// The text of the running script's identifier "meta" (its author information), found up
// its scope chain; "" when it has none.
std::string ScriptMetaText(CParser* parser);

// The clipboard scripts use; null: none (reads give the empty text, puts do nothing).
using ScriptClipboardSource = MClipboard* (*)();
void InstallScriptClipboard(ScriptClipboardSource source);
// The program's clipboard as installed for scripts (null: none); report output delivered
// to the clipboard goes there too.
MClipboard* ProgramClipboard();
