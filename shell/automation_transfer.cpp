/*
 * Carries out the import, export and report calls of the automation object by turning their
 * arguments into requests for the shared operations. Arguments arrive in automation order, so
 * index 0 is the last one the caller wrote. Each function returns 0 or a code; InvokeAutomation
 * adds the text and 10000 to those from 500 to 600 and passes others on as they are. Errors of the
 * shared operations arrive as text and are matched back to a code, while a result is left in the
 * caller's VARIANT.
 */
#include "shell/automation_transfer.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "documents/privileges.h"
#include "export/api_export.h"
#include "foundation/associative_list.h"
#include "foundation/log.h"
#include "foundation/message_texts.h"
#include "foundation/str_case.h"
#include "import/api_import.h"
#include "import/params_xml.h"
#include "reports/run/report_run.h"
#include "shell/automation_server.h"

namespace {

constexpr std::int32_t kCannotRead = 5;
constexpr std::int32_t kErrorsInImport = 503;
constexpr std::int32_t kBadTable = 502;
constexpr std::int32_t kReportNotFound = 507;
constexpr std::int32_t kUserCancelled = 508;
constexpr std::int32_t kPrivilegeViolation = 510;
constexpr std::int32_t kImportMessages = 511;
constexpr std::int32_t kNotXML = 517;
constexpr std::size_t kTextArgumentMax = 255;
// The largest file an import reads whole.
constexpr std::uintmax_t kMaxImportFile = std::uintmax_t(1) << 30;

// The code of an error text of the shared operations: the automation error whose text it
// is, else 511 (the operation's own messages, kept as the description).
std::int32_t CodeOfErrorText(const std::string& error) {
  // The match is on the exact text, so an error whose wording differs from the list in any way
  // falls through to 511. That code is skipped in the loop because it stands for "no match".
  for (std::int32_t code = 500; code <= 519; ++code) {
    if (code != kImportMessages && APIErrorText(code) == error) return code;
  }
  return kImportMessages;
}

Variant Boolean(bool value) {
  Variant variant;
  variant.type = VT_BOOL;
  // Automation's true is -1, all bits set, not 1.
  variant.integer = value ? -1 : 0;
  return variant;
}

Variant Integer32(std::int32_t value) {
  Variant variant;
  variant.type = VT_I4;
  variant.integer = value;
  return variant;
}

// A field list "Code,Name" (or separated by tabs or blanks) as a template of one line of
// tab-separated values per record; empty when a name is not a plain field name (the list
// comes from outside and becomes expressions).
std::string FieldListTemplate(const std::string& list) {
  std::string format;
  std::string name;
  // Closes the name collected so far. An empty name is accepted and adds nothing, so "Code, Name"
  // with both a comma and a blank gives two fields, not three.
  auto flush = [&]() -> bool {
    if (name.empty()) return true;
    for (char c : name)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
    if (!format.empty()) format += "\\t";
    // "Code,Name" grows to [Code]\t[Name] and ends with \r\n. The escapes are written as backslash
    // and letter, not as the control characters themselves.
    format += "[" + name + "]";
    name.clear();
    return true;
  };
  for (char c : list) {
    if (c == ',' || c == '\t' || c == ' ' || c == ';') {
      if (!flush()) return {};
    } else {
      name += c;
    }
  }
  // The last name has no separator after it and is closed here. A list of separators alone leaves
  // the format empty and is refused as well.
  if (!flush() || format.empty()) return {};
  return format + "\\r\\n";
}

bool ReadWholeFile(const std::string& path, std::string& data) {
  struct stat info {};
  // Type and size are checked before opening, so a folder, a device or a file above the limit is
  // never read into memory.
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      std::uintmax_t(info.st_size) > kMaxImportFile)
    return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

std::int32_t AutomationImport(bool fromFile, const AutomationArguments& arguments, Variant& result,
                              ExceptionRecord& exception) {
  result = Boolean(false);
  // Automation order: the map last-but-none, i.e. first in the vector.
  const std::string source = arguments[1].GetString();
  std::string mapText = arguments[0].GetString();

  std::string data;
  std::string path;
  if (fromFile) {
    // A path beginning "?" asks the user for the file: a caller of automation has no one
    // to ask, as when the user cancels.
    if (!source.empty() && source[0] == '?') return kUserCancelled;
    if (!ReadWholeFile(source, data)) return kCannotRead;
  } else {
    data = source;
  }

  AssociativeList parameters;
  // Stays true when the map argument is a plain map; a parameter document that can be read decides
  // it by its own flag.
  bool returnSequence = true;
  if (mapText.rfind("<?xml", 0) == 0) {
    AssociativeList attributes;
    if (ReadParameterDocument(mapText, attributes)) {
      returnSequence = ParameterFlag(attributes, "return_seq");
      for (const char* flag : {"update", "post", "discard"})
        if (ParameterFlag(attributes, flag)) parameters.Add(flag, "true");
      if (ParameterFlag(attributes, "update")) parameters.Add("seqnum", attributes.Lookup("seqnum"));
      // From here on the map named inside the document replaces the document. If the document
      // could not be read, its text goes on unchanged as the map.
      mapText = attributes.Lookup("map");
    }
  }
  if (returnSequence) parameters.Add("return_seq", "true");

  const bool xml = StrCaseEqual(mapText, "XML");
  // XML data must begin with the declaration at its very first byte; a leading blank is enough for
  // a refusal, before any import starts.
  if (xml && data.compare(0, 5, "<?xml") != 0) return kNotXML;

  std::string output;
  const std::string error = APIImport(data, "", xml ? "xml" : mapText, output, parameters);
  if (!error.empty()) {
    const std::int32_t code = CodeOfErrorText(error);
    if (code == kImportMessages) exception.description = error;
    return code;
  }
  // Output that starts with a digit is answered as a number, read up to the first character that
  // is not a digit; other output answers true.
  if (returnSequence && !output.empty() && std::isdigit(static_cast<unsigned char>(output[0]))) {
    result = Integer32(std::int32_t(std::strtol(output.c_str(), nullptr, 10)));
  } else {
    result = Boolean(true);
  }
  return 0;
}

std::int32_t AutomationExport(const AutomationArguments& arguments, Variant& result) {
  std::string spec = arguments[2].GetString();
  if (spec.size() > kTextArgumentMax) spec.resize(kTextArgumentMax);
  std::string search = arguments[1].GetString();
  if (search.size() > kTextArgumentMax) search.resize(kTextArgumentMax);
  const std::string output = arguments[0].GetString();
  if (!output.empty() && output[0] == '?') return kUserCancelled;

  ExportRequest request;
  const std::size_t hash = spec.find('#');
  const std::string fields = hash == std::string::npos ? std::string() : spec.substr(hash + 1);
  // "Account#Code,Name" splits into the table Account and the fields Code,Name. Without a # the
  // whole text is the table, since substr then runs to the end.
  request.table = spec.substr(0, hash);
  request.search = search;
  request.output = output;
  if (StrCaseEqual(request.table, "xmldump")) {
    // The whole document only into a file.
    if (output.empty()) return kBadTable;
    if (fields == "transmogrify") request.format = fields;
  } else if (!fields.empty()) {
    request.format = FieldListTemplate(fields);
    if (request.format.empty()) return kBadTable;
  }
  std::string error;
  const std::string reply = APIExport(request, error);
  if (!error.empty()) {
    const std::int32_t code = CodeOfErrorText(error);
    // The operation's own message is not passed on. Code 1 lies outside the range that gets a
    // text, so the caller sees it without a description.
    return code == kImportMessages ? 1 : code;
  }
  if (output.empty()) {
    result = NewWideStringCopy(reply);
  } else if (fields.empty() && !StrCaseEqual(request.table, "xmldump")) {
    result = NewWideStringCopy("OK");
  }
  return 0;
}

std::int32_t AutomationDoReport(const AutomationArguments& arguments, Variant& result) {
  // Automation order: flag, path, kind, to, from, name.
  std::string name = arguments[5].GetString();
  if (name.size() > kTextArgumentMax) {
    // The limit is in bytes. With 254 ASCII letters followed by a two-byte character, the cut
    // leaves its first byte at the end, which is then removed, giving 254 bytes.
    name.resize(kTextArgumentMax);
    // Never ending inside a UTF-8 sequence.
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
    if (!name.empty() && (static_cast<unsigned char>(name.back()) & 0x80)) name.pop_back();
  }
  ReportRequest request;
  request.from = arguments[4].GetDate();
  request.to = arguments[3].GetDate();
  const std::int32_t kind = arguments[2].GetLong();
  const std::string path = arguments[1].GetString();
  const std::int32_t flag = arguments[0].GetLong();
  // The flag matters only for kind 1. Any kind other than 1 to 3 selects destination 4, the one
  // that answers the report as text.
  switch (kind) {
    case 1:
      request.destination = flag != 0 ? 0 : 3;
      break;
    case 2:
      request.destination = 1;
      break;
    case 3:
      request.destination = 2;
      break;
    default:
      request.destination = 4;
      break;
  }
  std::string text;
  if (request.destination == 4) {
    request.output = &text;
  } else {
    request.outputFile = path;
  }
  if (!RunReportFile(name, &request, nullptr)) return kReportNotFound;
  // Tested before the general case, which would otherwise report a refusal as a report that was
  // not found.
  if (request.result == kReportRunRefused) return kPrivilegeViolation;
  if (request.result != 0) return kReportNotFound;
  // A report that produced no text still succeeds and leaves the result empty.
  if (request.destination == 4 && !text.empty()) result = NewWideStringCopy(text);
  return 0;
}
