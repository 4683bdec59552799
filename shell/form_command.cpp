/*
 * Prints a form through APIDoForm, with the command line's parameters as variables the form can
 * read. The handler fills a local name table, settles format and output file, runs the form and
 * picks the reply. A temporary file made here is removed when the run fails and handed to the
 * caller when it succeeds.
 */
#include "shell/form_command.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/dates.h"
#include "foundation/name_utils.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "reports/api_form.h"
#include "script/builtins/report_variables.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "shell/command_line_app.h"

namespace {

// The formats whose output goes to a file of their own.
bool WritesAFile(const std::string& format) {
  return format == "pdf" || format == "xml" || format == "png" || format == "xml-noremote";
}

}  // namespace

bool CShellApp::CommandDoForm(const AssociativeList& parameters) {
  if (!gNameTable) MakeParser();
  // The form's variables go however the run ends: damage it meets unwinds to the command's answer.
  CNameTable names(gNameTable, "doform");
  // Declared after names, so it is destroyed before the table it was given.
  const StReportSettings settings(names);
  // A missing or non-numeric role becomes 0.
  const std::int32_t contactRole = std::atoi(parameters.Lookup("contactRole").c_str());
  names.Insert(NewIdentifier(PStrConstant("Print_Copy"), kValueNumber, 0.0));
  names.Insert(NewIdentifier(PStrConstant("Include_Remit"), kValueNumber, 1.0));
  names.Insert(NewIdentifier(PStrConstant("Stmt_Date"), kValueDate, std::int32_t(DateToday())));
  names.Insert(NewIdentifier(PStrConstant("Omit_Zero"), kValueNumber, 0.0));
  names.Insert(NewIdentifier(PStrConstant("Omit_Credit"), kValueNumber, 0.0));
  names.Insert(NewIdentifier(PStrConstant("Message"), kValueText, PStrConstant("")));
  names.Insert(NewIdentifier(PStrConstant("contactRole"), kValueNumber, double(contactRole)));
  // Must follow the defaults above, so that the command line's values are applied over them.
  SetReportSettingsFromPairs(names, parameters);

  FormRequest request;
  request.form = parameters.Lookup("form");
  request.format = parameters.Lookup("format");
  // Settled before the file test below: with neither format nor output given, the run becomes a
  // pdf in a temporary file.
  if (request.format.empty()) request.format = "pdf";
  request.output = parameters.Lookup("output");
  request.search = parameters.Lookup("search");
  request.variables = &names;
  bool temporary = false;
  // For the other formats the output is passed on as given, even when it is empty or "tmp".
  if (WritesAFile(request.format) && (request.output.empty() || request.output == "tmp")) {
    request.output = TempFileFor(request.format);
    temporary = true;
    if (request.output.empty()) {
      Reply(false, "could not make a temporary file", "");
      return true;
    }
  }
  std::string text;
  const bool printed = APIDoForm(request, text);
  if (!printed) {
    // Nothing was written into the temporary file made for the run.
    if (temporary) std::remove(request.output.c_str());
    Reply(false, text, "");
  } else if (temporary) {
    ReplyWithFile(request.output);
  } else {
    // Also the reply for a file the caller named: it carries APIDoForm's text, not a file reply.
    Reply(true, "", text);
  }
  return true;
}
