/*
 * Runs a form on behalf of a script: it finds the form file, picks the device and the records,
 * prints, and hands back the path of the result. APIDoForm lets PrepareFormJob fill a FormPrintJob
 * and then prints from it. The text parameter has two uses, an error message when the result is
 * false and the output path when it is true. Optional settings come from the caller's variables by
 * name, and the mail texts are left in globals that each prepared job overwrites.
 */
#include "reports/api_form.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string_view>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/rect.h"
#include "platform/tsv_table.h"
#include "forms/form_printer.h"
#include "forms/layout_printing.h"
#include "output/output_device.h"
#include "output/pdf_device.h"
#include "platform/startup_code.h"
#include "reports/data/form_types_table.h"
#include "script/parser.h"
#include "records/name.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "script/builtins/report_variables.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"
#include "selection/search_expression.h"
#include "storage/destination_file.h"
#include "storage/file_spec.h"
#include "storage/special_folders.h"
#include "storage/plugin_folders.h"

using reports_data::kFormTypesTable;

std::string gMailSubjectText;
std::string gMailBodyText;
std::string gMailHTMLBodyText;

namespace {

const ProcessStateReset kResetMailTexts([] {
  gMailSubjectText.clear();
  gMailBodyText.clear();
  gMailHTMLBodyText.clear();
});

// The longest text a Str255 holds, as its length is kept in one byte.
constexpr std::size_t kNameLimit = 255;

// A row of the form-type table.
struct FormKind {
  std::string printer;
  std::int16_t table = -1;  // -1: printed once, without records
};

// On false kind is left untouched. A "-" in the records column keeps table at -1, so the form is
// printed without records.
bool FindFormKind(FourCharCode type, FormKind& kind) {
  // The shifts take the highest byte first, so the code reads as its four letters whatever the
  // byte order of the machine.
  const std::string typeText{char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
  const std::size_t typeColumn = kFormTypesTable.Column("type");
  for (std::size_t row = 0; row < kFormTypesTable.rows; ++row) {
    if (typeText != kFormTypesTable.Cell(row, typeColumn)) continue;
    kind.printer = kFormTypesTable.Cell(row, kFormTypesTable.Column("printer"));
    const std::string records = kFormTypesTable.Cell(row, kFormTypesTable.Column("records"));
    if (records != "-") {
      Str255 name;
      StringToPStr(records, name);
      kind.table = FindTableByName(name);
    }
    return true;
  }
  return false;
}

// Null when there is no table, when the name is not found, or when it names something other than a
// variable.
CVariable* FindVariable(CNameTable* names, const char* name) {
  if (!names) return nullptr;
  return dynamic_cast<CVariable*>(CNameTable::Lookup(names, PStrConstant(name), kWholeChain));
}

std::string VariableText(CVariable& variable) {
  std::string text;
  variable.GetStringValue(text);
  return text;
}

// The form file: a bare name is looked for in the Forms plug-in folder with any known
// extension; a text holding '/' is a path.
bool FindFormFile(const std::string& form, CFileSpec& spec) {
  if (form.find('/') != std::string::npos) {
    return spec.SetPath(form.c_str()) && spec.Exists(kAnyFileKind);
  }
  SetUpPlugInFolders();
  Str255 name;
  StringToPStr(std::string_view(form).substr(0, kNameLimit), name);
  return spec.SpecifyInMagicFolder(kMagicForms, name, kMagicAnyKnownExtension);
}

// "left top right bottom" as four decimal integers.
bool ParseRectText(const std::string& text, Rect& rect) {
  char rest = 0;
  // The last %c catches anything left over: "0 0 612 792" converts four items and passes, "0 0 612
  // 792 x" converts five and is refused. Trailing blanks are allowed.
  return std::sscanf(text.c_str(), "%d %d %d %d %c", &rect.left, &rect.top, &rect.right, &rect.bottom, &rest) == 4;
}

// An unknown or empty format gives a PDF, and so does "preview" when running headless.
std::unique_ptr<CXPrinter> MakeDevice(const std::string& format, std::int16_t& outputKind) {
  outputKind = kFormOutputSpool;
  if (format == "xml" || format == "xml-noremote") return std::make_unique<CXMLSpooler>();
  if (format == "preview" && !HeadlessFlag) return std::make_unique<CXPreviewer>();
  outputKind = kFormOutputPDF;
  return std::make_unique<CXPDFer>();
}

// The caller's page geometry, used only when paper, page and margins are all given and
// each is four integers.
bool ApplyCallerPage(CNameTable* names, CXPrinter& device) {
  CVariable* paper = FindVariable(names, "paper");
  CVariable* page = FindVariable(names, "page");
  CVariable* margins = FindVariable(names, "margins");
  if (!paper || !page || !margins) return false;
  Rect paperRect{}, pageRect{}, marginRect{};
  if (!ParseRectText(VariableText(*paper), paperRect) || !ParseRectText(VariableText(*page), pageRect) ||
      !ParseRectText(VariableText(*margins), marginRect)) {
    LogMessage("[ERROR] DoForm paper, page and margins must each be four integers");
    return false;
  }
  // The device is touched only after all three texts have parsed, so a bad one never leaves it
  // with half a geometry.
  device.paper = paperRect;
  device.printable = pageRect;
  device.margins = {marginRect.left, marginRect.top, marginRect.right, marginRect.bottom};
  device.callerGeometry = true;
  return true;
}

// The records of the run; false with text set when there are none.
bool SelectRecords(const FormRequest& request, CSelection& selection, std::string& text) {
  if (HeadlessFlag && FindVariable(request.variables, "__source_sel")) {
    // Named selections live on a server; this program keeps none to take over.
    LogMessage("[ERROR] bad __source_sel");
  } else {
    // The expression is cut to 255 characters before it is run.
    const std::string search = request.search.substr(0, std::min<std::size_t>(request.search.size(), kNameLimit));
    RunSearchExpression(search.c_str(), &selection, false, true, request.variables, false);
  }
  if (selection.Count() > 0) return true;
  text = "[ERROR] DoForm search found no records";
  return false;
}

}  // namespace

std::uint32_t ContactRoleOfValue(CVariable& variable) {
  ScriptValue value;
  variable.GetValue(value);
  const bool isNumber = value.kind == kValueNumber;
  const double number = isNumber ? value.payload.number : 0;
  // The number has to be copied out before the value is cleared.
  value.Clear();
  // Going through a 64-bit integer keeps negative masks defined: -1 becomes a mask with every bit
  // set, whereas converting a negative double straight to unsigned is undefined.
  if (isNumber) return std::uint32_t(std::int64_t(number));
  return RoleMaskForName(VariableText(variable));
}

// Does everything that can be refused before printing starts, and stops at the first failure with
// its message in text. The job may then be partly filled and must not be printed.
bool PrepareFormJob(const FormRequest& request, FormPrintJob& job, std::string& text) {
  CFileSpec spec;
  if (request.form.empty() || !FindFormFile(request.form, spec)) {
    text = "[ERROR] form file not found: " + request.form;
    return false;
  }
  job.path = spec.path;
  if (!IsLayoutSignedForUser()) {
    text = "[ERROR] user not authorised to run this form";
    return false;
  }

  // Cleared for each job, so that a form run without these variables does not pick up the texts of
  // the run before.
  gMailSubjectText.clear();
  gMailBodyText.clear();
  gMailHTMLBodyText.clear();
  if (CVariable* subject = FindVariable(request.variables, "Subject")) gMailSubjectText = VariableText(*subject);
  if (CVariable* body = FindVariable(request.variables, "mailBody")) gMailBodyText = VariableText(*body);

  job.type = spec.GetFileType();
  FormKind kind;
  if (!FindFormKind(job.type, kind)) {
    text = "[ERROR] specified file is not a form";
    return false;
  }
  job.printer = kind.printer;
  job.table = kind.table;
  const bool statement = job.type == MakeFourCharCode("STMT");
  if (statement) {
    CVariable* branches = FindVariable(request.variables, "Include_Branches");
    job.includeBranches = branches && branches->GetLong() != 0;
  }
  // Only statements and invoices take a contact role; for other forms the variable is ignored.
  if (statement || job.type == MakeFourCharCode("INVC")) {
    if (CVariable* role = FindVariable(request.variables, "contactRole")) job.contactRole = ContactRoleOfValue(*role);
  }

  // The devices put a new file in the output's place once it is whole; what may not be
  // replaced there (a link, a folder, a device, a FIFO) is refused before the run.
  std::string refusal;
  if (!request.output.empty() && TryDestination(request.output, &refusal) != noErr) {
    text = "[ERROR] " + (refusal.empty() ? "can't create output file " + request.output : refusal);
    return false;
  }
  job.device = MakeDevice(request.format, job.outputKind);
  if (!request.output.empty()) job.device->outputFile = request.output;
  // Needs the device made above. False is not a failure here: the job goes on without the caller's
  // geometry.
  job.customPage = ApplyCallerPage(request.variables, *job.device);

  // A form kind without a table is complete at this point, and job.records stays null.
  if (job.table < 0) return true;
  job.records.reset(NewSelection(job.table));
  if (!job.records) {
    text = "[ERROR] DoForm search found no records";
    return false;
  }
  return SelectRecords(request, *job.records, text);
}

bool APIDoForm(const FormRequest& request, std::string& text) {
  FormPrintJob job;
  if (!PrepareFormJob(request, job, text)) return false;
  {
    // Declared before the printer, so it is destroyed after it: the caller's variables stay in
    // place for the printer's whole life.
    const StCallerVariables inFront(request.variables);
    Owned<CFormPrinter> printer(MakeFormPrinter(job.type));
    if (!printer) {
      text = "[ERROR] specified file is not a form";
      return false;
    }
    printer->Init();
    printer->includeBranches = job.includeBranches;
    printer->contactRoles = std::int32_t(job.contactRole);
    std::string error;
    // The job keeps ownership of the records and the device; the printing gets plain pointers, and
    // the device is still needed below for its output path.
    if (!PrintLayoutFile(*printer, job.path, job.records.get(), nullptr, job.outputKind, false, job.device.get(),
                         error)) {
      text = "[ERROR] " + error;
      return false;
    }
  }
  // The written file: the spool document or the PDF.
  if (!job.device->outputFile.empty()) {
    // Only an output path or a previewer's spool file sets text. A previewer that has no spool
    // file gives an empty text, and the result is still true.
    text = job.device->outputFile;
  } else if (auto* previewer = dynamic_cast<CXPreviewer*>(job.device.get())) {
    Owned<CSpoolFile> spool = previewer->TakeSpoolFile();
    text = spool ? spool->GetPath() : "";
  }
  return true;
}

// Selects all records of the form type's table. Null when the type is unknown, prints without
// records, or no selection could be made, so the caller must test the result.
CSelection* MakeSampleSelection(FourCharCode type) {
  FormKind kind;
  if (!FindFormKind(type, kind) || kind.table < 0) return nullptr;
  CSelection* records = NewSelection(kind.table);
  if (records) records->SelectAll();
  return records;
}

// Registers APIDoForm as the form operation, so that script code can reach it without naming this
// function.
BV_STARTUP_CODE void InstallFormOperation() { SetFormOperation(&APIDoForm); }
