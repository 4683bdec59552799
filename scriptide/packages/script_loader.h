// Loading scripts and window definitions that do not belong to the document into a script
// host (script/compiler/native_helper_script.h): blob and package files, package folders,
// single script files. Signatures are checked against the trusted signers before any item
// of a package is loaded, so a refused package runs none of its code; scripts of a package
// that verified under trusted signers keep their elevated handlers.
//
// Callers: the Autoload walks (start-up, document opening), "convertpkg" (into a quiet
// host, for writing out). Main thread; the folder walks hold the file-operations lock.
#pragma once

#include <cstdint>
#include <string>

#include "scriptide/packages/code_signature.h"

class NativeHelperScript;

// Loads the file at path (kind by extension) into host. intoEditor: the items are kept
// for writing out (not compiled, not run, collisions not checked); preload: copied into
// every item. trusted: check signatures against it (null: no check). signer receives the
// identity of the file's signature when given. False when the signature check refused
// the file (nothing was loaded); true otherwise, also when it held nothing to load.
bool LoadExternalScriptOrPackage(NativeHelperScript* host, const std::string& path, bool intoEditor, bool preload,
                                 const TrustedSigners* trusted, std::string* signer);

// Unloads and disposes another host loaded from the same place as path.
void UnloadPackageByPath(NativeHelperScript* host, const std::string& path);

// The start-up walk of the standard Scripts folder's "Autoload" folder: each "Preload_"
// blob or package file is loaded into a new PreloadDomain host, checked against the
// trusted signers; a refused file's empty host is disposed.
void LoadAutoloadScripts();
// Unloads and disposes every PreloadDomain host the walk made: the end of the windowed run.
void UnloadAutoloadScripts();
// One step of each Autoload walk (false: the walk goes on).
bool LoadPreloadItem(const std::string& path);
bool LoadAutoloadItem(const std::string& path);
// The Autoload file named "Wiki" remembered by the document-opening walk ("" when none).
const std::string& RememberedWikiFile();

// Increased at the end of every load that returned true.
std::int32_t LoadCounter();
