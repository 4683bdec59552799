/*
 * Answers one export request with a reply text or an error message. APIExport checks the output
 * path, then either dumps the whole document or selects records, removes what the user may not
 * see, sorts the rest and passes them to a writer. Except for bank payment files, writers fill the
 * file of a CExportTarget, whose Reply returns a temporary file's text or puts the finished file
 * at the output path. A writer that fails returns before Reply, and the target's destructor then
 * deletes the unfinished file.
 */
#include "export/api_export.h"

#include <algorithm>
#include <array>
#include <memory>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "accounting/periods.h"
#include "documents/document_signing_key.h"
#include "documents/privileges.h"
#include "export/accountant_export.h"
#include "export/accounts_export.h"
#include "export/accounts_export_options.h"
#include "export/custom_format_export.h"
#include "export/electronic_payments.h"
#include "export/payments_export.h"
#include "export/record_exports.h"
#include "export/selection_text_export.h"
#include "export/selection_xml_export.h"
#include "export/sql_export.h"
#include "export/transactions_export.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/message_texts.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "foundation/process_state.h"
#include "foundation/str_case.h"
#include "platform/startup_code.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "script/builtins/json_xml_conversion.h"
#include "script/builtins/selection_expression_sort.h"
#include "selection/search_expression.h"
#include "selection/selection_operation.h"
#include "selection/selection_specifier.h"
#include "storage/blob_list_xml.h"
#include "storage/destination_file.h"
#include "storage/schema.h"
#include "storage/text_file.h"
#include "storage/text_file_temp.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"
#include "storage/xml_writer.h"

namespace {

// Hooks filled in by the setters at the end of the file. While one is null, its kind of dump fails
// with kExportFailed.
DocumentXMLDumper sDocumentXMLDumper = nullptr;
DocumentPartDumper sSchemaDumper = nullptr;
DocumentPartDumper sUserSettingsDumper = nullptr;
// After a process state reset the hooks are null again, and the setters have to run once more
// before those dumps work.
const ProcessStateReset kResetDocumentXMLDumper([] {
  sDocumentXMLDumper = nullptr;
  sSchemaDumper = sUserSettingsDumper = nullptr;
});

// Code of a writer that produced no file: "export failed".
constexpr std::int32_t kExportFailed = 1;
// The longest text a Str255 holds, since its length is one byte. Table names and searches are cut
// to it before use.
constexpr std::size_t kInputMax = 255;
// The whole-document dumps write through a 1 MB buffer.
constexpr std::int32_t kDumpBufferSize = 1 << 20;
// SQL flags of the whole-document dumps: append to the open file, drop, create (+ SQLite).
constexpr std::uint32_t kSQLDumpFlags = kSQLExportAppend | kSQLExportDrop | kSQLExportCreate;

// Kinds for temporary files. A code has exactly four characters, hence the trailing space in "XML
// " and "SQL ".
constexpr FourCharCode kTextKind = MakeFourCharCode("TEXT");
constexpr FourCharCode kXMLKind = MakeFourCharCode("XML ");
constexpr FourCharCode kJSONKind = MakeFourCharCode("JSON");
constexpr FourCharCode kSQLKind = MakeFourCharCode("SQL ");

// substr stops at the end of text, so a text shorter than prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool ContainsNoCase(const std::string& text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at)
    if (StrCaseEqual(std::string_view(text).substr(at, word.size()), word)) return true;
  return false;
}

// Reads the leading number and ignores what follows: "12abc" gives 12, "abc" and "" give fallback.
// Values beyond 32 bits are pinned to the nearest limit, so "9999999999" becomes 2147483647
// instead of wrapping to a negative number.
std::int32_t DecimalOr(const std::string& text, std::int32_t fallback) {
  if (text.empty()) return fallback;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return fallback;
  return std::int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// A negative result means no such table; callers test for that before using it as a table number.
std::int16_t TableNamed(const std::string& name) {
  Str255 text;
  StringToPStr(name.substr(0, kInputMax), text);
  return FindTableByName(text);
}

bool MayExport() { return CheckPrivilege(kExportingPrivilege, true); }


// The whole file as text; the file is opened for reading when closed.
bool ReadWholeFile(CTextFile& file, std::string& text) {
  // Text still in the write buffer has to reach the file first, or the contents read back would
  // lack their end.
  file.Flush();
  Handle contents = file.GetContents();
  if (!contents) return false;
  // Copied with the handle's size, not up to a zero byte, and before the handle is disposed of,
  // which is this function's duty.
  text.assign(*contents, GetHandleSize(contents));
  DisposeHandle(contents);
  return true;
}

// The file an export writes: the requested output path, or a temporary file whose text
// becomes the reply. Deletes a temporary file when it goes. The output is written beside
// its path and put in its place once closed whole (storage/destination_file.h): a failed
// export leaves what was at the path as it was.
class CExportTarget {
 public:
  // An empty output and "tmp" mean the same: no path, so the text itself becomes the reply.
  explicit CExportTarget(const std::string& output) : mPath(output == "tmp" ? std::string() : output) {}
  ~CExportTarget() {
    // Lets a writer return early on an error without cleaning up. An output file survives only
    // when Reply has closed and committed it.
    if (mFile && (mTemporary || !mWritten)) mFile->Delete();
  }
  // A copy would delete the same file a second time.
  CExportTarget(const CExportTarget&) = delete;
  CExportTarget& operator=(const CExportTarget&) = delete;

  bool HasOutputPath() const { return !mPath.empty(); }
  const std::string& Path() const { return mPath; }

  // The output file created (mode 0600: exports carry bank numbers) or emptied and open for
  // writing, or a new temporary file of the kind. 0 or the file system's error.
  OSErr Open(FourCharCode temporaryKind) {
    // A repeated call keeps the file already open and ignores the kind. The kind has no effect
    // with an output path either.
    if (mFile) return noErr;
    if (!HasOutputPath()) {
      mFile.reset(MakeTempFile(temporaryKind));
      mTemporary = true;
      return mFile ? noErr : OSErr(kExportFailed);
    }
    mDestination = std::make_unique<CDestinationFile>(mPath, 0600, true);
    OSErr result = mDestination->Begin();
    if (result == noErr) {
      mFile.reset(new CTextFile);
      mFile->Init();
      result = mFile->SetPath(mDestination->NewPath().c_str());
    }
    if (result == noErr) result = mFile->Open(GENERIC_READ | GENERIC_WRITE);
    // Both members are dropped together, so after a failure File() is null, Reply reports
    // kExportFailed and a new Open starts afresh.
    if (result != noErr) {
      mFile.reset();
      mDestination.reset();
    }
    return result;
  }
  CTextFile* File() const { return mFile.get(); }

  // The reply of a file written: the path of the output file (closed and in the path's
  // place; a failed close or rename is the error), or the temporary file's text.
  std::int32_t Reply(std::string& reply) {
    if (!mFile) return kExportFailed;
    if (!mTemporary) {
      // Close comes before Commit because it can still fail while writing the last buffered bytes;
      // in that case the old file at the path is not replaced.
      OSErr closed = mFile->Close();
      if (closed == noErr) closed = mDestination->Commit();
      // After a failed close or commit this stays false, so the destructor deletes the new file.
      // The reply is set to the path even then, and APIExport clears it on the error.
      mWritten = closed == noErr;
      reply = mPath;
      return closed;
    }
    if (!ReadWholeFile(*mFile, reply)) {
      LogMessage("[ERROR] failed to read temp file");
      return kExportFailed;
    }
    return noErr;
  }

 private:
  std::string mPath;
  std::unique_ptr<CDestinationFile> mDestination;  // the output path's new file
  Owned<CTextFile> mFile;
  bool mTemporary = false;
  bool mWritten = false;  // the output file closed whole and in place
};

// ---- Whole-document kinds ----

enum class DocumentKind { kNone, kXMLDump, kSQLDump, kSQLiteDump, kSchema, kUserData, kBlobs };

// Compares the whole table input without regard to case. APIExport asks here first, so these names
// win over a table of the same name.
DocumentKind DocumentKindOf(const std::string& table) {
  struct Named {
    std::string_view name;
    DocumentKind kind;
  };
  static constexpr Named kKinds[] = {{"xmldump", DocumentKind::kXMLDump},     {"sqldump", DocumentKind::kSQLDump},
                                     {"sqlitedump", DocumentKind::kSQLiteDump}, {"xmlschema", DocumentKind::kSchema},
                                     {"userdata", DocumentKind::kUserData},   {"blobs", DocumentKind::kBlobs}};
  for (const Named& named : kKinds)
    if (StrCaseEqual(table, named.name)) return named.kind;
  return DocumentKind::kNone;
}

// Writes the tables one after another into the same open file, which is why the flags must include
// kSQLExportAppend. The first table that fails ends the dump with kExportFailed, and the target
// then discards what was written so far.
std::int32_t DumpSQL(CTextFile& file, std::uint32_t flags) {
  for (std::int16_t table = 0; table < kCurrentTableCount; ++table) {
    // Password hashes stay out of a dump unless the user may read them.
    if (table == kLoginTable && !MayReadSecretFields()) continue;
    Owned<CSelection> selection(NewSelection(table));
    if (!selection) return kExportFailed;
    selection->SelectAll();
    if (!ExportSelectionAsSQL(*selection, &file, 0, INT32_MAX, flags)) return kExportFailed;
  }
  return noErr;
}

// Without an open document file that has resources the result is still well formed: an empty
// "document" element, and success if the flush succeeds.
std::int32_t DumpBlobs(CTextFile& file) {
  XMLWriter writer(&file);
  writer.StartElement("document");  // after the declaration "<?xml version="1.0"?>"
  if (CurrentDocumentFile && CurrentDocumentFile->IsOpenWithResources()) {
    CurrentDocumentFile->GetResourceData(0, 0);  // reads the map when not loaded
    if (CurrentDocumentFile->resourceMap) WriteXML(*CurrentDocumentFile->resourceMap, writer, kSigningKeyType);
  }
  writer.EndElement("document");
  return file.Flush();
}

// Opens the target and writes the chosen dump, but leaves Reply to APIExport, unlike the writers
// for selections, which call it themselves.
std::int32_t DumpDocument(DocumentKind kind, const ExportRequest& request, CExportTarget& target) {
  const bool sql = kind == DocumentKind::kSQLDump || kind == DocumentKind::kSQLiteDump;
  const OSErr opened = target.Open(sql ? kSQLKind : kTextKind);
  if (opened != noErr) return opened;
  CTextFile& file = *target.File();
  if (kind != DocumentKind::kBlobs) file.SetBufferSize(kDumpBufferSize);
  switch (kind) {
    case DocumentKind::kXMLDump:
      // The format "transmogrify" reaches the dumper as a flag. A dumper's success is not the last
      // word: the result of Flush is returned, so an error in writing the buffered rest is still
      // reported.
      return sDocumentXMLDumper && sDocumentXMLDumper(file, request.format == "transmogrify", false) ? file.Flush()
                                                                                                   : kExportFailed;
    case DocumentKind::kSQLDump:
      return DumpSQL(file, kSQLDumpFlags);
    case DocumentKind::kSQLiteDump:
      return DumpSQL(file, kSQLDumpFlags | kSQLExportSQLite);
    case DocumentKind::kSchema:
      return sSchemaDumper && sSchemaDumper(file) ? file.Flush() : kExportFailed;
    case DocumentKind::kUserData:
      return sUserSettingsDumper && sUserSettingsDumper(file) ? file.Flush() : kExportFailed;
    // Stands for kBlobs: APIExport never passes kNone here.
    default:
      return DumpBlobs(file);
  }
}

// ---- Selections ----

// The selection a search text names: the whole table (empty text), a selection operation
// ("[..."), a record-set specifier, or the records an expression finds. Null with
// kExportBadSearchErr when the text is bad; null and no error for "=" (headings only).
Owned<CSelection> SelectRecords(std::int16_t table, const std::string& searchInput, std::int32_t& code) {
  const std::string search = searchInput.substr(0, kInputMax);
  // The code stays untouched, so the caller can tell this null from a refused search and goes on
  // to write the headings.
  if (search == "=") return nullptr;
  // The operation is not given the table, so its selection may belong to another one. That is why
  // RemoveInaccessible and WriteTableLayout go by the selection's own TableNumber().
  if (StartsWith(search, "[")) {
    Owned<CSelection> selection(ApplySelectionOperation(search, nullptr, nullptr));
    if (!selection) code = kExportBadSearchErr;
    return selection;
  }
  Owned<CSelection> selection(NewSelection(table));
  if (!selection) {
    code = kExportFailed;
    return nullptr;
  }
  // A record-set specifier names the records in view, as the run's context gives them.
  if (const SelectionSpecifierKind kind = ParseSelectionSpecifier(search); kind != kNotASpecifier) {
    if (CSelection* context = ContextSelectionFor(table, kind)) return Owned<CSelection>(context);
    // A specifier with no context means no records. Falling through to the code below would treat
    // its text as a search expression.
    selection->Clear();
    return selection;
  }
  if (search.empty()) {
    selection->SelectAll();
    return selection;
  }
  // Looks for these names anywhere in the text and in any case, so "detail.x=1" sets the flag, and
  // so does a quoted value that happens to contain "Memo.".
  const bool subRecords =
      ContainsNoCase(search, "Detail.") || ContainsNoCase(search, "Build.") || ContainsNoCase(search, "Memo.");
  if (!RunSearchExpression(search.c_str(), selection.get(), subRecords, true, nullptr, false)) {
    code = kExportBadSearchErr;
    return nullptr;
  }
  return selection;
}

// Removes what the user may not see; the number removed.
std::int32_t RemoveInaccessible(CSelection& selection) {
  // The count is taken before filtering so that the difference can be passed to the XML export as
  // the number of omitted records. Transactions and detail lines are filtered by their own
  // functions; the other tables named here are kept whole or emptied by one privilege.
  const std::int32_t before = selection.Count();
  switch (selection.TableNumber()) {
    case kTransactionTable:
      RemoveInaccessibleTransactions(selection);
      break;
    case kDetailTable:
      RemoveInaccessibleDetailLines(selection);
      break;
    case kLedgerTable:
      if (!CheckPrivilege(kBudgetsAndBalancesPrivilege, true)) selection.Clear();
      break;
    case kNameTable:
      if (!CheckPrivilege(kViewNamesPrivilege, true)) selection.Clear();
      break;
    case kProductTable:
      if (!CheckPrivilege(kViewProductsPrivilege, true)) selection.Clear();
      break;
    case kJobTable:
    // A job sheet needs the jobs privilege here, and in WriteTableLayout kEnterJobSheetPrivilege
    // as well.
    case kJobSheetTable:
      if (!CheckPrivilege(kViewJobsPrivilege, true)) selection.Clear();
      break;
    // Other tables pass unfiltered. For accounts and assets the privilege is checked where their
    // own layouts are written.
    default:
      break;
  }
  return before - selection.Count();
}

// ---- Writers ----

// The named options after the format's name: "name;key=value;key=value".
std::string FormatOption(const std::string& format, const std::string& key) {
  // Starting at the first ';' keeps the format's name from being taken for an option. Keys match
  // in any case, the first match wins, and a part without '=' is skipped. A missing option and an
  // empty value both give an empty string.
  std::size_t at = format.find(';');
  while (at != std::string::npos) {
    const std::size_t next = format.find(';', at + 1);
    const std::string option = format.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    // Splits at the first '=', so a value may itself contain one.
    const std::size_t equals = option.find('=');
    if (equals != std::string::npos && StrCaseEqual(option.substr(0, equals), key)) return option.substr(equals + 1);
    at = next;
  }
  return {};
}

// The text between a prefix and the first ';'. For "accountant:abc;from=201" and prefix 11 the
// semicolon is at 14, so three characters, "abc", are returned. The format must be at least prefix
// long, which the callers ensure by testing StartsWith first.
std::string FormatName(const std::string& format, std::size_t prefix) {
  return format.substr(prefix, format.find(';') == std::string::npos ? std::string::npos : format.find(';') - prefix);
}

// A date written YYYY-MM-DD; 0 when it is not one.
Date1904 ISODate(const std::string& text) {
  // Three numbers must be read for a date; text after the day is ignored. MakeDate takes the day
  // first, the reverse of the written order.
  int year = 0, month = 0, day = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d", &year, &month, &day) != 3) return 0;
  return MakeDate(day, month, year);
}

// Uses target for its path alone: ExportElectronicPayments is handed the path and does the
// writing, so target is never opened and Reply is not called. Without a path the file's text comes
// back in result.text.
std::int32_t WriteBankFile(CSelection& selection, const std::string& format, CExportTarget& target, std::string& reply,
                           std::string& error) {
  ElectronicPaymentRequest request;
  request.payments = &selection;
  request.format = FormatName(format, 5);
  request.batch = FormatOption(format, "batch");
  request.date = ISODate(FormatOption(format, "date"));
  request.ourAccount = FormatOption(format, "account");
  request.ourName = FormatOption(format, "name");
  request.userId = FormatOption(format, "userid");
  request.bankCode = FormatOption(format, "bank");
  ElectronicPaymentResult result;
  if (!ExportElectronicPayments(request, target.HasOutputPath() ? target.Path() : std::string(), result, error))
    return kExportFailed;
  reply = target.HasOutputPath() ? target.Path() : result.text;
  return noErr;
}

// The formats that are neither XML, JSON nor SQL.
std::int32_t WriteOtherFormat(CSelection& selection, const std::string& format, std::int32_t start,
                              std::int32_t limit, CExportTarget& target, std::string& reply, std::string& error) {
  // Must come before target.Open, because the bank export writes its file itself.
  if (StartsWith(format, "bank:")) return WriteBankFile(selection, format, target, reply, error);
  const OSErr opened = target.Open(kTextKind);
  if (opened != noErr) return opened;
  std::int32_t result = noErr;
  // The name has to end after "accounts" or go on with ';', so a custom format whose name merely
  // begins that way still reaches the last branch. So does "accounts" on another table or with no
  // periods installed.
  if (StartsWith(format, "accounts") && selection.TableNumber() == kAccountTable && CPeriods::Installed() &&
      (format.size() == 8 || format[8] == ';')) {
    // The target is already open here; returning without Reply makes its destructor delete the new
    // file.
    if (!CheckPrivilege(kBudgetsAndBalancesPrivilege, true)) return kExportPrivilegeErr;
    AccountsExportSettings settings =
        AccountsExportSettingsFrom(*CPeriods::Installed(), format.size() > 8 ? format.substr(9) : std::string());
    // The option text leaves file and selection unset, so both are filled in here.
    settings.file = target.File();
    settings.selection = &selection;
    result = ExportAccounts(settings);
  } else if (format == "payments" || format == "payments-theirref") {
    result = ExportPayments(selection, *target.File(), format == "payments-theirref");
  } else if (StartsWith(format, "accountant:")) {
    AccountantExportSettings settings;
    settings.format = FormatName(format, 11);
    settings.fromPeriod = std::int16_t(DecimalOr(FormatOption(format, "from"), 0));
    settings.toPeriod = std::int16_t(DecimalOr(FormatOption(format, "to"), 0));
    settings.bank = FormatOption(format, "bank");
    settings.useCodes = FormatOption(format, "codes") == "1";
    result = RunAccountantExport(selection, settings, *target.File(), error);
  } else {
    // Any other name is taken as a custom format. Of these formats it is the one that is passed
    // start and limit; the others get the selection without them.
    result = ExportSelectionWithFormat(selection, format, *target.File(), start, limit);
  }
  // Reply runs after success only, since it is what puts a file in place at the output path.
  return result != noErr ? result : target.Reply(reply);
}

// The formats of a table export besides the table layouts.
std::int32_t WriteFormat(std::int16_t table, CSelection* selection, const ExportRequest& request, std::int32_t start,
                         std::int32_t limit, std::int32_t omitted, CExportTarget& target, std::string& reply,
                         std::string& error) {
  const std::string& format = request.format;
  const bool xml = format == "xml" || format == "xml-terse" || format == "xml-verbose";
  const bool json = format == "json" || format == "json-terse" || format == "json-verbose";
  // This test has to stay first, because the branches below dereference selection.
  if (!selection) {
    // "=": the column headings of the table.
    const OSErr opened = target.Open(kTextKind);
    if (opened != noErr) return opened;
    const std::string headings = ColumnHeadingsLine(table);
    const OSErr written = target.File()->WriteLine(headings.data(), std::int32_t(headings.size()), '\r');
    return written != noErr ? written : target.Reply(reply);
  }
  if (format.empty()) {
    const OSErr opened = target.Open(kTextKind);
    if (opened != noErr) return opened;
    const OSErr written = ExportSelectionAsText(*selection, *target.File(), start, limit);
    return written != noErr ? written : target.Reply(reply);
  }
  if (xml) {
    const OSErr opened = target.Open(kXMLKind);
    if (opened != noErr) return opened;
    // Terse is the default: "xml" and "xml-terse" give the same output, and just "xml-verbose"
    // differs.
    if (!ExportSelectionAsXML(*selection, target.File(), format != "xml-verbose", start, limit, omitted))
      return kExportFailed;
    return target.Reply(reply);
  }
  if (json) {
    // JSON is made from the XML text, which first goes to a temporary file of its own. The real
    // target stays unopened until the conversion is done, so a failure before that creates nothing
    // for the output path.
    CExportTarget xmlText("");
    const OSErr opened = xmlText.Open(kJSONKind);
    if (opened != noErr) return opened;
    std::string text;
    if (!ExportSelectionAsXML(*selection, xmlText.File(), format != "json-verbose", start, limit, omitted) ||
        xmlText.Reply(text) != noErr)
      return kExportFailed;
    reply = ConvertXMLToJSON(text, selection->Table());
    // Without a path the reply already holds the JSON, so no file is needed and Reply is not
    // called.
    if (!target.HasOutputPath()) return noErr;
    const OSErr output = target.Open(kJSONKind);
    if (output != noErr) return output;
    const OSErr written = target.File()->WriteAllFromString(reply);
    // Reply overwrites the JSON in reply with the output path.
    return written != noErr ? written : target.Reply(reply);
  }
  if (!StartsWith(format, "sql")) return WriteOtherFormat(*selection, format, start, limit, target, reply, error);
  // The flags come from words found anywhere in the format: "sqlite-drop-create" sets all three,
  // plain "sql" none. kSQLExportAppend is left out because a single table is written here, not a
  // series as in DumpSQL.
  std::uint32_t flags = 0;
  if (StartsWith(format, "sqlite")) flags |= kSQLExportSQLite;
  if (format.find("drop") != std::string::npos) flags |= kSQLExportDrop;
  if (format.find("create") != std::string::npos) flags |= kSQLExportCreate;
  const OSErr opened = target.Open(kSQLKind);
  if (opened != noErr) return opened;
  if (!ExportSelectionAsSQL(*selection, target.File(), start, limit, flags)) return kExportFailed;
  return target.Reply(reply);
}

// The table's own export layout into the output file. buildAsked: the request named Build.
std::int32_t WriteTableLayout(CSelection& selection, bool buildAsked, CExportTarget& target, std::string& reply) {
  struct Layout {
    std::int16_t table;
    std::int16_t privilege;  // besides Exporting; 0 none
    OSErr (*write)(CSelection&, CTextFile*);
  };
  static constexpr Layout kLayouts[] = {
      {kNameTable, kViewNamesPrivilege, &ExportNames},          {kProductTable, kViewProductsPrivilege, &ExportProducts},
      {kJobTable, kViewJobsPrivilege, &ExportJobs},             {kJobSheetTable, kEnterJobSheetPrivilege, &ExportJobSheet},
      {kAssetTable, kViewAssetsPrivilege, &ExportAssets},       {kAssetCatTable, kViewAssetsPrivilege, &ExportAssetCategories},
  };
  const std::int16_t table = selection.TableNumber();
  // Starting value for tables without an entry in kLayouts: accounts need their own privilege, the
  // others none besides exporting. The loop below overrides it for a listed table.
  std::int16_t privilege = table == kAccountTable ? kBudgetsAndBalancesPrivilege : 0;
  OSErr (*write)(CSelection&, CTextFile*) = nullptr;
  for (const Layout& layout : kLayouts)
    if (layout.table == table) {
      privilege = layout.privilege;
      write = layout.write;
    }
  // APIExport has already replaced the Build table by products, so the selection holds products
  // and their view privilege, found in the loop, still applies.
  if (table == kProductTable && buildAsked) write = &ExportRecipes;
  // Checked before Open, so a refused request creates no file.
  if (!MayExport() || (privilege != 0 && !CheckPrivilege(privilege, true))) return kExportPrivilegeErr;
  const OSErr opened = target.Open(kTextKind);
  if (opened != noErr) return opened;
  OSErr result = noErr;
  if (write) {
    result = write(selection, target.File());
  } else if (table == kAccountTable) {
    AccountsExportSettings settings;
    settings.file = target.File();
    settings.columns = ~0u;
    settings.selection = &selection;
    result = ExportAccounts(settings);
  } else if (table == kTransactionTable) {
    result = ExportTransactions(selection, target.File(), kTransExportRepeating);
  } else if (table == kDetailTable) {
    result = ExportDetailLines(selection, target.File());
  } else {
    // Tables without a layout are written as plain text, in full: the request's start and limit
    // are not passed to this function.
    result = ExportSelectionAsText(selection, *target.File(), 0, INT32_MAX);
  }
  return result != noErr ? result : target.Reply(reply);
}

}  // namespace

// Splits "Table.Field" or "Table.Field-", where the minus asks for descending order. On false,
// field is -1 and direction ascending, but tableName is still set, so a plain table name remains
// usable. The outputs change only once both the table and the field are found.
bool ParseTableFieldSpec(const std::string& input, std::string& tableName, std::int16_t& field,
                         std::uint32_t& direction) {
  field = -1;
  direction = kDirectionAscending;
  const std::size_t dot = input.find('.');
  // With no dot, substr gets npos and returns the whole input as the table's name.
  tableName = input.substr(0, dot);
  if (dot == std::string::npos) return false;
  std::string fieldName = input.substr(dot + 1);
  const bool descending = !fieldName.empty() && fieldName.back() == '-';
  if (descending) fieldName.pop_back();
  const std::int16_t table = TableNamed(tableName);
  if (table < 0 || fieldName.empty()) return false;
  Str255 name;
  StringToPStr(fieldName, name);
  const std::int16_t found = FindFieldIndex(table, name);
  if (found < 0) return false;
  field = found;
  direction = descending ? kDirectionDescending : kDirectionAscending;
  return true;
}

// On success error is empty and the result is the exported text or the output path; on failure the
// result is empty and error says why.
std::string APIExport(const ExportRequest& request, std::string& error) {
  error.clear();
  std::string reply;
  // A missing or unreadable start means the first record, and a missing limit means no limit.
  const std::int32_t start = DecimalOr(request.start, 0);
  const std::int32_t limit = DecimalOr(request.limit, INT32_MAX);
  // Lives until the function returns, so whichever way an export ends, its destructor settles what
  // becomes of the file.
  CExportTarget target(request.output);
  std::int32_t code = noErr;
  // What may not be replaced at the output path (a link, a folder, a device, a FIFO) is
  // refused before a record is read.
  if (target.HasOutputPath()) {
    error = DestinationRefusal(target.Path().c_str());
    if (!error.empty()) return reply;
  }

  const std::string tableInput = request.table.substr(0, kInputMax);
  const DocumentKind kind = DocumentKindOf(tableInput);
  if (kind != DocumentKind::kNone) {
    code = MayExport() ? DumpDocument(kind, request, target) : kExportPrivilegeErr;
    if (code == noErr) code = target.Reply(reply);
  } else {
    std::string tableName;
    std::int16_t sortField = -1;
    std::uint32_t fieldDirection = kDirectionAscending;
    // The result is ignored on purpose: false covers a plain table name too, and then sortField
    // stays at -1 and no field sort takes place.
    ParseTableFieldSpec(tableInput, tableName, sortField, fieldDirection);
    std::int16_t table = TableNamed(tableName);
    if (table < 0) {
      LogMessage("[ERROR] bad table name");
      code = kExportBadTableErr;
    } else {
      // A path with no format asks for the table's own layout; without a path an empty format
      // means plain text.
      const bool layout = target.HasOutputPath() && request.format.empty();
      const bool buildAsked = table == kBuildTable && layout;
      // A Build export is written as the recipes of products, so from here on the search and the
      // privileges apply to products.
      if (buildAsked) table = kProductTable;
      Owned<CSelection> selection = SelectRecords(table, request.search, code);
      std::int32_t omitted = 0;
      if (code == noErr && selection) {
        // Comes before sorting and writing, so that no writer sees a record the user may not view.
        omitted = RemoveInaccessible(*selection);
        if (!request.sort.empty()) {
          // A sort expression takes precedence over a field given with the table name, and its
          // direction comes from request.descending, not from the trailing minus.
          SortSelectionByExpression(*selection, request.sort.c_str(),
                                    std::int16_t(request.descending ? kDirectionDescending : kDirectionAscending));
        } else if (sortField >= 0 && !buildAsked) {
          // Takes arrays of fields and directions; the addresses of single variables serve as
          // arrays of one. Skipped for Build, whose field number would be applied to products.
          selection->VSortByField(1, &sortField, &fieldDirection);
        }
      }
      if (code != noErr) {
        // The search was refused.
      } else if (!layout || !selection) {
        // A null selection also lands here when a layout was asked for, since WriteFormat is what
        // writes the headings. MayExport is tested here because WriteFormat does not test it,
        // while WriteTableLayout does.
        code = MayExport() ? WriteFormat(table, selection.get(), request, start, limit, omitted, target, reply, error)
                           : kExportPrivilegeErr;
      } else {
        code = WriteTableLayout(*selection, buildAsked, target, reply);
      }
    }
  }
  if (code != noErr) {
    // Reply may have stored a path before its close or commit failed, so the text is dropped.
    reply.clear();
    // A message already set by a writer is more precise and is kept. kExportFailed has its own
    // wording here; other codes go through APIErrorText.
    if (error.empty()) error = code == kExportFailed ? "export failed" : APIErrorText(code);
  }
  return reply;
}

BV_STARTUP_CODE void SetDocumentXMLDumper(DocumentXMLDumper dumper) { sDocumentXMLDumper = dumper; }

// Sets both hooks in one call, so passing null for one switches that dump off.
BV_STARTUP_CODE void SetSchemaAndUserDumpers(DocumentPartDumper schema, DocumentPartDumper userSettings) {
  sSchemaDumper = schema;
  sUserSettingsDumper = userSettings;
}
