// The document's scripts: when a document has been opened, its 'scpt' resources
// (stored_script.h) are loaded into the head host gHelperScript, which becomes the
// DocumentDomain host ":Document_Scripts", together with the global script properties;
// when the document closes they are unloaded (their Unload handlers run) and disposed,
// with the hosts of the Autoload and programmed-load domains. A run without windows does
// this only when its command line asks for it (-z all scripts, -Z the "_SERVER_" ones).
#pragma once

#include <cstdint>
#include <string>

class CXDataFile;

enum class HeadlessDocumentScripts { kNone, kAll, kServerOnly };
// The choice of the command line (-z, -Z) for a run without windows.
void SetHeadlessDocumentScripts(HeadlessDocumentScripts which);
HeadlessDocumentScripts HeadlessDocumentScriptsChoice();

// Loads the scripts of the document's resource file (CurrentDocumentFile; nothing without
// an open document) into the head host; with a pattern only those whose names match it
// ("_SERVER_@": names beginning "_SERVER_"). Scripts 0, 1, 2 ... until an id is missing;
// a script too long or whose length runs past its data is skipped and logged; a second
// script of a name already loaded gets "_2" appended and is loaded disabled.
void LoadDocumentScripts(const char* pattern);
// The same from a given resource file (tests, and documents whose scripts live elsewhere).
void LoadScriptsFromResourceFile(CXDataFile& file, const char* pattern);
// Custom window definitions the document keeps ('form' resources 0, 1, 2 ... in the
// layout of stored_script.h, the definition's bytes as the text) are loaded with the
// scripts as window-definition entries of the head host.
//
// Stores a script (or a window definition) in the document's resource file: the
// resource of that name (ASCII case ignored) is replaced, else one is added after the last;
// saved with the document. False without a document resource file.
bool StoreDocumentScript(const std::string& name, const std::string& text, bool enabled);
bool StoreDocumentForm(const std::string& name, const std::string& definition);
// At close and shutdown: unloads and disposes the head host's scripts, then the hosts of
// domains 4 and 1. In a run without windows only when the scripts were loaded by -z or -Z
// (the global properties file is written by windowed runs only).
void SaveGlobalScriptProperties();
// Unloads, disposes and unlinks every host of the domain (at most 100 rounds).
void UnloadScriptDomain(std::int32_t domain);
