// The script built-ins of web view items: LoadURLInWebView(winRef, itemID, url),
// LoadHTMLInWebView(winRef, itemID, htmlText) and WebViewControl(winRef, itemID,
// commandString, [script], [handler]); rows of the window table (data/intrinsics/window.tsv).
// Windows are found through ScriptWindows(), their web views reached through
// ScriptWebViews(). Main thread.
#pragma once

#include "script/builtins/builtin_table.h"

void IntrinsicLoadURLInWebView(CParser* parser, IntrinsicArgs* args, ScriptValue* result);
void IntrinsicLoadHTMLInWebView(CParser* parser, IntrinsicArgs* args, ScriptValue* result);
void IntrinsicWebViewControl(CParser* parser, IntrinsicArgs* args, ScriptValue* result);
