// PrintLayoutFile: every printing of a form layout file goes through it. It makes the
// output device for the kind of output (or takes the one the caller made), reads the
// layout into the printer's sections and prints it on this machine through
// CFormPrinter::PrintForm, or, for invoices and statements of a server document that the
// server may print (forms/server_form_printing.h), has the server print it and previews
// the spool document it sends back (a server that fails it leaves it to this machine).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "output/output_device.h"

class CFormPrinter;
class CSelection;

// Whether the current user may print a layout file. Signature entries in a file carry no
// key and prove nothing, so only the privilege to use unsigned forms and reports lets a
// layout print where privileges are in force (a document without users allows them all).
bool IsLayoutSignedForUser();

// The device for an output kind: 0 and any other kind the printer, 1 the previewer, 6 the
// PDF device mailing each recipient's PDF, 7 the thumbnailer, 11 the PDF device, 14 the
// XML spooler.
std::unique_ptr<CXPrinter> MakeFormDevice(std::int32_t outputKind);

// E-mailed forms (device of kind 6), each record's in a message of its own with the
// subject, to the addresses of its name's contacts in the document's preferred contact
// role (the first contact without one). Nothing for another device.
void MailEachRecordToItsName(CFormPrinter& printer, CXPrinter& device, const std::string& subject);

// The name a document printed from a layout file gets: the file's name, cut before its
// last '.' when the first '.' lies within its last 11 bytes; at most 255 bytes.
std::string LayoutDocumentName(const std::string& path);

// Prints the layout file over the selection (none: a context-free form). The printer is
// made (MakeFormPrinter, Init) and disposed by the caller. device: the caller's own
// device, given its geometry and output file (kind 14); null: one made for the kind.
// False when the layout cannot be read, the user may not use it or the device failed
// (errorText says why: "could not read form" for a layout that cannot be read), or the user
// cancelled it at a question of the printer (errorText empty).
bool PrintLayoutFile(CFormPrinter& printer, const std::string& path, CSelection* selection, const std::string* message,
                     std::int32_t outputKind, bool askSettings, CXPrinter* device, std::string& errorText);
