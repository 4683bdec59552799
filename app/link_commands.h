// Link commands: the four-character codes with an optional parameter and tip that the
// Navigator, the Welcome window, reminder messages, previews, scripts and the Help menu use
// to name an action ('lici' shows the purchase invoices, 'necu' starts a new customer,
// 'shel:Brantovale Manual.pdf' opens the manual). The codes and what they reuse of the
// application's commands are data (data/link_commands.tsv).
//
// A link is tagged with where it came from: the program's own pages and menus and scripts
// may use every code; a document's own text (a preview, a reminder message) only the codes
// that navigate, so that a link in a document can never evaluate an expression, run a
// plug-in or report, or open a file. Paths in parameters are names inside their folder.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

enum class ELinkOrigin { kProgram, kScript, kDocument };

// Splits a link text: an optional leading quote, the four-character code (first character in
// the high byte), ":" and the parameter, "~" and the tip. For 'form', 'revl', 'samp', 'shel'
// and 'tuto' the parameter is the whole rest ("~" included); for the others it ends before
// the first "~", less any incomplete UTF-8 sequence at the cut. Missing pieces are empty.
// Answers the length left after the code and parameter (the tip with its "~").
std::size_t ParseLinkCommand(const std::string& text, FourCharCode& code, std::string* parameter, std::string* tip);

// What a link did (tests and the log read it).
struct LinkOutcome {
  bool known = false;        // the table names the code
  bool refused = false;      // not allowed from its origin (logged)
  std::int32_t command = 0;  // the command it ran (0: none; also when the menus disabled it)
  bool disabled = false;     // the menus did not enable that command
  std::int32_t tab = 0;      // the list tab it selected
  bool newRecord = false;    // it asked the list for a new record
  std::string tipShown;      // the coach tip shown
  std::string opened;        // the file or address it opened
};

// Runs one link command (the tip, when not empty, shows first as a coach tip).
LinkOutcome RunLinkCommand(FourCharCode code, const std::string& parameter, const std::string& tip,
                           ELinkOrigin origin);
// ParseLinkCommand, then RunLinkCommand; 0.
int RunLinkText(const std::string& text, ELinkOrigin origin);

// Runs an application command only when the menus enable it now; true when it ran.
bool RunEnabledAppCommand(std::int32_t command);
// Sends a command to the front window's form only when the menus enable it now.
bool RunEnabledWindowCommand(std::int32_t command);
// Sends a list command (without the enable test), selects the tab when one is given, asks
// the list for a new record and closes the list again when it was not open before.
bool NewRecordInList(std::int32_t listCommand, std::int32_t tab);
