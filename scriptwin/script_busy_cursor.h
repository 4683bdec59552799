// The busy cursor of a running script: the window framework's busy cursor
// (ui/framework/wait_cursor.h) as the script run time's stop test sees it
// (script/compiler/script_progress.h), with the window layer's ticks and whether the
// program is in the background. Main thread only.
#pragma once

#include "script/compiler/script_progress.h"

MScriptBusyCursor& TheWindowBusyCursor();
