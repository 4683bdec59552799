// The document's identity (its GUID text, which signatures of reports and plug-ins name):
// a local document keeps it in its globals; a server document's is the server's shared
// value "guid" (op 67), fetched again when a minute has passed since the last fetch and
// kept in the globals, so that signatures made by any client of the document agree.
#pragma once

#include <string>

// The open document's GUID text ("" without document globals). As a client of a server,
// fetches it first unless it was fetched less than 3,600 ticks ago; a reply without
// "value" keeps the last text.
std::string DocumentGuidText();
