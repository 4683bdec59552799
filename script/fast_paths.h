// The one switch of the expression and script language's fast paths: compiled handler code
// (script/compiler/handler_code.h) in place of the general run of steps, compiled
// expressions (expression_code.h) in place of the tree walk, the walk's own shortcuts for
// stored texts and leaves, and the name bindings that spare searches. Each of them may
// decline at any point and give what the general way gives; with the switch off only the
// general way runs, so tests and fuzz targets can run both and compare.
#pragma once

#include "foundation/path_switches.h"

// gFastPaths.script: on unless the environment says BV_SCRIPT_FAST_PATHS=0 (or
// BV_GENERAL_PATHS=1) when the process starts or its state is reset (the test suite runs
// the script tests both ways).

// Sets the switch for the scope and puts the earlier setting back on the way out; each turn
// of any switch is a new handler generation (compiled call sites test the switch once a
// generation; script/identifier.cpp).
using StScriptFastPaths = StPathSwitch<&SFastPaths::script>;
