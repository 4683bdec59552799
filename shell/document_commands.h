// The commands of the command stream that open and close documents and server
// connections and manage the run ("open", "close", "reconnect", "quit", "version",
// "quiet", "help", "lock"), as CShellApp handlers; and the manual page of the tool.
#pragma once

#include <cstdint>
#include <string>

// The manual page of the command-line tool as "help" writes it.
std::string ManualPageText();
