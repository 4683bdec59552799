// The script hosts' part of the program's start-up: the head host gHelperScript, the
// log-in's UserLoggedIn handlers and the document's scripts at open and close. Called
// once by the composition root (app/).
#pragma once

// Makes gHelperScript (a NativeHelperScript) when there is none, deleting the one it made
// before (a reset of the process state dropped it); routes the log-in's
// UserLoggedIn question to it; installs the document hooks that load the document's
// scripts after a command-line open has logged in (with -z or -Z) and run UserLoggingOut
// and unload the scripts when the document closes.
void InstallScriptHosts();

// The document hooks' two steps, callable on their own.
// After the log-in of a command-line open: -Z loads the "_SERVER_" scripts; -z loads all
// and asks their UserLoggedIn handlers, whose refusal unloads them again and fails the
// open (Exception "login aborted by script").
void LoadScriptsAfterHeadlessLogin();
// Before the document closes: the UserLoggingOut handlers, then the scripts unloaded.
void UnloadScriptsAtClose();
