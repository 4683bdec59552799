// APIDoForm: prints a form layout (invoice, statement, product, job or asset form, or a
// plain report form) for the records a search finds, into a PDF file or an XML spool
// document, without the print dialog. The shell's "doform" and the script built-in DoForm
// reach it through script/builtins/form_operation.h. The steps, in order:
//   1. the file: a name in the Forms plug-in folder (any known extension), or a path;
//   2. the signature gate for the current user;
//   3. the mail texts a form may be sent with (Subject, mailBody);
//   4. the printer and the record table by the file's type (data/form_types.tsv);
//   5-6. the device by format, and the caller's page geometry (paper, page, margins);
//   7. the records: the search (a headless run may name a server-side selection instead);
//   8. the form layout, read and printed by the form printer (forms/layout_printing.h)
//      with the variables in front of the global names; the answer is the written file.
// Every failure answers false with its text and leaves nothing behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/object.h"
#include "foundation/types.h"
#include "output/output_device.h"
#include "records/selection.h"
#include "script/builtins/form_operation.h"

class CNameTable;
class CSelection;
class CVariable;

// The process-wide texts of the e-mail a printed form may be sent with; each run empties
// them first. Main thread.
extern std::string gMailSubjectText;
extern std::string gMailBodyText;
extern std::string gMailHTMLBodyText;

// The contact role mask a variable names: its number when it holds a number, else the
// role of that name (RoleMaskForName).
std::uint32_t ContactRoleOfValue(CVariable& variable);

// A form run made ready for printing: the form file, its kind, what the printer takes from
// the variables, the device and the records.
struct FormPrintJob {
  std::string path;
  FourCharCode type = 0;
  std::string printer;              // the form printer of the kind
  std::int16_t table = -1;          // the table printed; -1: printed once, without records
  bool includeBranches = false;     // statements: branch names too
  std::uint32_t contactRole = 0;    // statements and invoices: the contact role mask
  std::unique_ptr<CXPrinter> device;
  std::int16_t outputKind = 0;      // 14 the spool document, 11 the PDF
  bool customPage = false;          // the caller gave paper, page and margins
  Owned<CSelection> records;        // null for a form printed once
};

// Steps 1 to 7: true with the job ready, else false with text the error.
bool PrepareFormJob(const FormRequest& request, FormPrintJob& job, std::string& text);

bool APIDoForm(const FormRequest& request, std::string& text);

// A selection of every record a layout of the type prints (Transaction for 'INVC', names
// for 'STMT', Product, Asset, Job); null for a type printed without records ('REPT',
// 'REMT') or when no document is open.
CSelection* MakeSampleSelection(FourCharCode type);

// Installs APIDoForm as the shared form operation (start-up).
void InstallFormOperation();
