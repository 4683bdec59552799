// The shell's commands on script packages and the scripts a run loads at start-up. The
// work itself belongs to the plug-in subsystem, which the composition root installs here:
//   "convertpkg" src=<.bvblob or .bvpkg file> dst=<folder>: the package rewritten as a
//   package folder signed with its signer's key ("bad src path", "incorrect file type",
//   or the writer's failure; nothing is replied on success);
//   start-up (-z, or a windowed run): the Autoload folder's "Preload_" packages.
#pragma once

#include <string>

// Converts the package file src into the package folder dst: "" on success, else the
// failure text to reply.
using ConvertPackageOperation = std::string (*)(const std::string& src, const std::string& dst);
// Installed by the composition root; null (the default) answers "Not implemented".
void SetConvertPackageOperation(ConvertPackageOperation operation);

// Loads the packages a run loads at start-up; null (the default) loads none.
using StartupScriptsLoader = void (*)();
void SetStartupScriptsLoader(StartupScriptsLoader loader);
// Runs the installed loader, if any.
void LoadStartupScripts();
