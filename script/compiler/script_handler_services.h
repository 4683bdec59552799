// The script run time's answers to the handler built-ins (script/builtins/handler_builtins.h):
// the scope of a loaded script found by name through the script hosts, and the script of
// the handler that called the running one. Installed once by the composition root (app/).
#pragma once

void InstallRunTimeHandlerServices();
