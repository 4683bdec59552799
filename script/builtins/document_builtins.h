// The built-ins that connect scripts to the application and to record pictures:
// OpenDocument and CloseDocument (the document lifecycle's own open and close),
// InstallMenuCommand (script commands of the Command menu), ImportImage and ExportImage
// (pictures of products, users and transactions of a local document) and
// GetLastErrorMessage (the text of the last levelled log line). Registered from
// data/intrinsics/document.tsv; a run without windows binds InstallMenuCommand to a handler
// that does nothing. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A script command of the Command menu: its text, "<script>:<handler>" and icon kind.
struct ScriptMenuCommand {
  std::string text;
  std::string handler;
  std::uint32_t icon = 2;
  std::int16_t command = 0;  // 3230 to 3259
};

// The script commands installed so far, for the menu bar to show (at most 30).
const std::vector<ScriptMenuCommand>& ScriptMenuCommands();

// The icon number of an icon kind: 1 or 'BVsl' 75, 2 or 'play' 77, 3 or 'clou' 78, 4 or
// 'pref' 79; any other kind the play icon.
std::int16_t ScriptMenuIcon(std::uint32_t kind);
