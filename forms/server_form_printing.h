// Printing invoices and statements on the server: for a document open from a server that
// allows it, the layout file travels to the server (request 83), which prints it over the
// selection (passed by name) and produces a spool document; the client waits for the job
// (request 97, server/server_job.h), fetches the spool document (request 84) and shows it
// in a preview window.
//
// Request 83, in this order ("hex": lower-case hexadecimal of the bytes):
//   "#formfile" the layout file (hex); "#contactRole" the address choice when separate
//   e-mails per name are on, else 0; "type" INVC, STMT (or ASST, JOB_, PROD, REMT, REPT);
//   "paper", "page", "#margins" "%d %d %d %d" (hex); "#date_order", "#cur_sym",
//   "#cur_end"; "#dateorder", "#datesep"; "format" hex of "xml-noremote"; "#" + each
//   variable of the request's names, lower-cased (hex of its text; dates as YYYYMMDD);
//   "title" the message without '"', ''' and '`' (hex).
// Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/rect.h"
#include "foundation/types.h"

class CFormPrinter;
class CSelection;

// The variables a server print carries: name and value as text.
using ServerFormVariables = std::vector<std::pair<std::string, std::string>>;

// Whether a layout of fileType printed over a selection goes to the server: not headless,
// a selection, an invoice or statement layout, a server document, remote printing not
// suppressed, the choice (the layout's runOnServer and the link's leave for server work,
// turned round while Shift is held) and a server of 7.3b7 or later.
bool ServerPrintingApplies(FourCharCode fileType, bool runOnServer, const CSelection* selection);

// The request's variables: "__source_sel" the selection's name; statements
// "Include_Branches", "Stmt_Date" (today), "Omit_Zero" and "Omit_Credit"; invoices
// "Print_Copy" and "Include_Remit"; each replaced by the value of the same name (letter
// case ignored) in the global names when it is there.
ServerFormVariables ServerFormRequestVariables(FourCharCode fileType, const std::string& selectionName,
                                               bool includeBranches);

enum class ServerFormOutcome { kPrinted, kCancelled, kFailed };

// Sends the layout at path and waits for the server's spool document, fetched into
// spoolPath. kFailed (logged) when the file cannot be read or the server did not print it.
ServerFormOutcome PrintFormOnServer(const std::string& path, FourCharCode fileType, const std::string& message,
                                    const ServerFormVariables& variables, std::uint32_t contactRole,
                                    const Rect& paper, const Rect& page, const std::array<std::int16_t, 4>& margins,
                                    std::string& spoolPath);
