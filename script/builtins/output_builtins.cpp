// The script language's road to output: DoReport and DoForm run a custom report or a form
// layout through the shared operations of the shell (into a temporary file of the format,
// or as text), Mail sends e-mail with an attachment, WriteToTempFile writes a text to a
// temporary, cache or automation file, SetReportColumnWidth changes a column of the
// running report. A "preview" writes the spool document and answers its path; with
// windows the preview window shows it too. Registered from data/intrinsics/output.tsv. Main thread.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

#include "documents/document_hooks.h"
#include "documents/document_open.h"
#include "foundation/app_flags.h"
#include "foundation/associative_list.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/form_operation.h"
#include "script/builtins/mail_operation.h"
#include "script/builtins/output_builtins.h"
#include "script/builtins/output_hooks.h"
#include "script/builtins/report_operation.h"
#include "script/builtins/script_sandbox.h"
#include "script/builtins/unzip_builtin.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "storage/destination_file.h"
#include "storage/temp_folder.h"

namespace {

bool DocumentOpen() { return LocalDocumentIsOpen() || DocumentHooks().IsServerClient(); }

// A new empty file in the private temporary folder for output of the format.
std::string TempFileFor(const std::string& format) {
  std::string path;
  const std::string suffix = "." + (format == "text" ? std::string("txt") : format);
  const int fd = CreatePrivateTempFile("Script_Output-", suffix.c_str(), path);
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

// The "name=value" texts of the arguments from first on as parameters; from and to of a
// report's range are taken out when wanted.
bool CollectParameters(CParser* parser, IntrinsicArgs* args, std::int32_t first, AssociativeList& pairs,
                       std::string* from, std::string* to) {
  for (std::int32_t i = first; i < args->Count(); ++i) {
    ScriptValue& value = *(*args)[i];
    if (value.kind == kValueArray && value.payload.array) {
      CAssociativeArray* array = value.payload.array;
      for (std::int32_t n = 1; n <= array->Count(); ++n) {
        CIdentifier* element = array->IdentifierAt(n);
        std::string text;
        if (CVariable* variable = element->AsVariable()) variable->GetStringValue(text);
        const std::string name = PStrToString(element->mName);
        // Every element is a variable of the run; a non-zero "from" or "to" also sets the
        // report's range.
        pairs.Add(name, text);
        if (from && name == "from" && std::atoi(text.c_str()) != 0) *from = std::to_string(std::atoi(text.c_str()));
        if (to && name == "to" && std::atoi(text.c_str()) != 0) *to = std::to_string(std::atoi(text.c_str()));
      }
      continue;
    }
    std::string text;
    if (!TextArgument(parser, args, i, text)) return false;
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = text.substr(0, equals), setting = text.substr(equals + 1);
    if (from && name == "from") {
      *from = setting;
    } else if (to && name == "to") {
      *to = setting;
    } else {
      pairs.Add(name, setting);
    }
  }
  return true;
}

}  // namespace

void IntrinsicDoReport(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 3)) return;
  if (!DocumentOpen() || !parser->MayUseDocument()) return ReportError(parser, kErrNoContext);
  ReportOperationRequest request;
  if (!TextArgument(parser, args, 0, request.report) || !TextArgument(parser, args, 1, request.format) ||
      !TextArgument(parser, args, 2, request.title))
    return;
  // "preview" writes the spool document, shown in the preview window when there are windows.
  const bool preview = request.format == "preview" && !HeadlessFlag;
  if (request.format == "preview") request.format = "xml";
  const std::string& format = request.format;
  if (format == "pdf" || format == "html" || format == "xml" || format == "text") request.output = TempFileFor(format);
  // Files for people get the locale's number formats, whatever mode the caller runs in.
  std::optional<StUnlocalisedNumbers> localised;
  if (format == "pdf" || format == "html" || format == "xml") localised.emplace(false);
  if (!CollectParameters(parser, args, 3, request.parameters, &request.from, &request.to)) return;
  std::string text;
  const bool ran = RunReportOperation(request, text);
  result->SetText(!ran ? std::string() : request.output.empty() ? text : request.output);
  if (ran && preview) ShowSpoolFilePreview(request.title, request.output, 1.0f);
}

void IntrinsicDoForm(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 3)) return;
  if (!DocumentOpen() || !parser->MayUseDocument()) return ReportError(parser, kErrNoContext);
  FormRequest request;
  if (!TextArgument(parser, args, 0, request.form) || !TextArgument(parser, args, 1, request.format) ||
      !TextArgument(parser, args, 2, request.search))
    return;
  const bool preview = request.format == "preview" && !HeadlessFlag;
  if (request.format == "preview") request.format = "xml";
  std::optional<StUnlocalisedNumbers> localised;
  if (request.format == "pdf" || request.format == "xml") {
    request.output = TempFileFor(request.format);
    localised.emplace(false);
  }
  AssociativeList pairs;
  if (!CollectParameters(parser, args, 3, pairs, nullptr, nullptr)) return;
  // The form's variables see the script's own through the table's parent.
  auto* variables = new CNameTable(parser->mNames, "DoForm");
  for (std::size_t i = 0; i < pairs.Count(); ++i)
    variables->Insert(NewVariableWithText(pairs.NameAt(i).c_str(), pairs.ValueAt(i)));
  request.variables = variables;
  std::string text;
  const bool ran = RunFormOperation(request, text);
  variables->DisposeAll();
  result->SetText(ran && !request.output.empty() ? request.output : text);
  if (ran && preview && !request.output.empty()) ShowSpoolFilePreview(request.form, request.output, 1.0f);
}

void IntrinsicMail(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 3)) return;
  MailRequest request;
  if (!TextArgument(parser, args, 0, request.to) || !TextArgument(parser, args, 1, request.subject)) return;
  if ((*args)[2]->kind == kValueArray && (*args)[2]->payload.array) {
    (*args)[2]->payload.array->GetStringValue("text", request.text);
    (*args)[2]->payload.array->GetStringValue("html", request.html);
  } else if (!TextArgument(parser, args, 2, request.text)) {
    return;
  }
  if (args->Count() > 3 && !TextArgument(parser, args, 3, request.attachmentName)) return;
  request.attachmentName = CutText(request.attachmentName, 255);
  if (args->Count() > 4 && !TextArgument(parser, args, 4, request.attachmentPath)) return;
  result->SetNumber(0);
  if (request.attachmentPath.rfind("[ERROR]", 0) == 0) {
    DoAlert("Error attempting to send email with attachment from script", request.attachmentPath.c_str(), 0, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  if (RunMailOperation(request)) result->SetNumber(1);
}

void IntrinsicWriteToTempFile(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string text;
  if (!TextArgument(parser, args, 0, text)) return;
  std::string path;
  if (args->Count() == 1) {
    const int fd = CreatePrivateTempFile("Script_Text-", ".txt", path);
    if (fd < 0) return ReportError(parser, kErrFileAccess);
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (!written) return ReportError(parser, kErrFileAccess);
    return result->SetText(path);
  }
  std::string name;
  if (!TextArgument(parser, args, 1, name)) return;
  name = CutText(name, 255);
  std::string upper = name.substr(0, 6);
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (upper.rfind("TMP/", 0) == 0) name.replace(0, 4, "TMP/");
  if (upper.rfind("CACHE/", 0) == 0) name.replace(0, 6, "CACHE/");
  const bool pseudo = name.rfind("TMP/", 0) == 0 || name.rfind("CACHE/", 0) == 0;
  ResolveScriptFolderPrefix(name);
  if (!pseudo && name.find('/') == std::string::npos) name = AutomationFilesFolder() + "/" + name;
  if (!pseudo) ::mkdir(AutomationFilesFolder().c_str(), 0700);
  std::string resolved;
  if (!IsScriptPathAllowed(name, &resolved)) return ReportError(parser, kErrPrivilege);
  // Written whole in the file's place; a link, folder, device or FIFO there is refused.
  if (WriteWholeDestination(resolved, text, 0600) != noErr) return ReportError(parser, kErrFileAccess);
  result->SetText(resolved);
}

void IntrinsicSetReportColumnWidth(CParser* parser, IntrinsicArgs* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 2)) return;
  std::string column;
  std::int32_t width = 0;
  if (!TextArgument(parser, args, 0, column) || !TruncatedArgument(parser, args, 1, width)) return;
  // Nothing happens outside a report run or for a width off the page's scale.
  if (width < 0 || width > 500) return;
  SetRunningReportColumnWidth(CutText(column, 32), std::int16_t(width));
}

void AddReportFormAndMailFunctions(CNameTable* table) {
  table->Insert(NewVariable(reinterpret_cast<ConstStr255Param>("\x08" "DoReport"), &IntrinsicDoReport));
  table->Insert(NewVariable(reinterpret_cast<ConstStr255Param>("\x06" "DoForm"), &IntrinsicDoForm));
  table->Insert(NewVariable(reinterpret_cast<ConstStr255Param>("\x04" "Mail"), &IntrinsicMail));
}
