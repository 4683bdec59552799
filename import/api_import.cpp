#include "import/api_import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "documents/document_hooks.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/message_texts.h"
#include "foundation/object.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "import/account_import.h"
#include "import/budget_import.h"
#include "import/import_map.h"
#include "import/import_source.h"
#include "import/importer.h"
#include "import/params_xml.h"
#include "import/server_import.h"
#include "import/statement_import.h"
#include "import/fixed_layout_import.h"
#include "import/table_importers.h"
#include "import/transaction_importer.h"
#include "import/xml_import.h"
#include "records/schema_tables.h"
#include "script/compiler/native_helper_script.h"
#include "script/script_value.h"
#include "records/table_lookup.h"
#include "storage/file.h"
#include "storage/file_spec.h"
#include "storage/special_folders.h"
#include "storage/text_file.h"
#include "storage/text_file_temp.h"
#include "storage/text_file_memory.h"

namespace {

constexpr OSErr kMapNotFound = 501;
constexpr OSErr kErrorsInImport = 503;
constexpr OSErr kBadTableName = 502;
constexpr std::size_t kMapNameMax = 255;
constexpr std::size_t kTableNameMax = 32;
constexpr std::int32_t kReadBufferSize = 8192;
// What is read of a source to tell what it holds.
constexpr std::uint32_t kHeadBytes = 1000;

// "[ERROR] " lines while a local import runs, each followed by a line feed.
std::string gCollectedImportErrors;
MessageCallbackProc gOuterCallback = nullptr;
const ProcessStateReset kResetCollected([] { gCollectedImportErrors.clear(); });

void CollectImportError(bool isError, const char* text) {
  if (isError) {
    gCollectedImportErrors += text;
    gCollectedImportErrors += '\n';
  }
  if (gOuterCallback) gOuterCallback(isError, text);
}

// Collects the import's error lines for its scope.
class StCollectImportErrors {
 public:
  StCollectImportErrors() {
    gCollectedImportErrors.clear();
    gOuterCallback = InstallMessageCallback(CollectImportError);
  }
  ~StCollectImportErrors() {
    InstallMessageCallback(gOuterCallback);
    gOuterCallback = nullptr;
    gCollectedImportErrors.clear();
  }
  StCollectImportErrors(const StCollectImportErrors&) = delete;
  StCollectImportErrors& operator=(const StCollectImportErrors&) = delete;
  const std::string& Text() const { return gCollectedImportErrors; }
};

struct TableKeyword {
  const char* keyword;
  std::int16_t table;
};
constexpr TableKeyword kTableKeywords[] = {{":/ACCOUNT", 0}, {":/USER", 24}, {":/USER2", 30},
                                           {":/BUILD", 17},   {":/MEMO", 23}, {":/PERSON", 12},
                                           {":/BUDGET", 1}};

std::int16_t TableOfName(const std::string& name) {
  if (name.empty()) return -1;
  Str255 p;
  StringToPStr(name.substr(0, kTableNameMax), p);
  return FindTableByName(p);
}

// The map file the map text names: a path, else a name in the Import Maps folder; "" when
// neither exists.
std::string FindMapFile(const std::string& mapName) {
  CFileSpec spec;
  if (spec.SetPath(mapName.c_str()) && spec.Exists(kImportMapFileType)) return spec.GetPathString();
  Str255 name;
  StringToPStr(mapName, name);
  CFileSpec inFolder;
  if (inFolder.SpecifyInMagicFolder(kMagicImportMaps, name, 1) && inFolder.Exists(kImportMapFileType))
    return inFolder.GetPathString();
  return {};
}

// Whether the file holds "<install>" in any letter case: the scripts and forms an XML file
// carries are installed here, where their signatures and the user's privilege are checked.
bool HoldsInstallElement(const std::string& path) {
  static constexpr std::string_view kTag = "<install>";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::string window;
  char buffer[65536];
  bool found = false;
  for (std::size_t read; !found && (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    // The tail of the previous piece, so that a tag split between pieces is found.
    window.erase(0, window.size() > kTag.size() ? window.size() - kTag.size() : 0);
    window.append(buffer, read);
    for (std::size_t at = 0; !found && at + kTag.size() <= window.size(); ++at)
      found = StrCaseEqual(std::string_view(window).substr(at, kTag.size()), kTag);
  }
  std::fclose(file);
  return found;
}

// A large import of a server document runs on the server (server_import.h): true when it
// was handed over, with the error text in errors and the result in output. An XML file
// that carries scripts or forms to install stays here, and so does a check, which the
// server's import has not and which must write nothing.
bool HandOverToServer(const std::string& data, const std::string& path, const std::string& mapText,
                      const AssociativeList& options, std::string& errors, std::string& output) {
  constexpr std::size_t kSmallest = 2001;
  if (ParameterFlag(options, "noremote") || ParameterFlag(options, "check") || !ShouldImportOnServer()) return false;
  if (path.empty() && data.size() < kSmallest) return false;
  if (!options.Lookup("filename").empty()) return false;
  std::string sourcePath = path;
  Owned<CFileSpec> temporary;
  if (!data.empty() && path.empty()) {
    temporary.reset(WriteStringToTempFile(data));
    if (!temporary) return false;
    sourcePath = temporary->GetPathString();
  }
  struct stat info {};
  const bool large = ::stat(sourcePath.c_str(), &info) == 0 && std::size_t(info.st_size) >= kSmallest;
  const bool xml = mapText.empty() || StrCaseEqual(mapText, "xml");
  bool handed = false;
  if (large && !(xml && HoldsInstallElement(sourcePath))) {
    ServerImportOptions server;
    server.update = ParameterFlag(options, "update");
    server.returnSequence = ParameterFlag(options, "return_seq");
    server.post = ParameterFlag(options, "post");
    server.discard = ParameterFlag(options, "discard");
    server.sequenceNumber = std::uint32_t(std::strtoul(options.Lookup("seqnum").c_str(), nullptr, 10));
    std::string text;
    if (ImportTextWithMap(sourcePath, mapText, text, server)) {
      output = text;
      errors.clear();
    } else {
      errors = text.empty() ? std::string("import failed on the server") : text;
    }
    handed = true;
  }
  if (temporary) temporary->Delete();
  return handed;
}

struct Source {
  std::unique_ptr<CTextFile, ObjectDisposer> file;
  OSErr error = noErr;
};

Source MakeImportSourceFile(const std::string& data, const std::string& path) {
  Source source;
  if (!data.empty()) {
    auto* memory = new CMemTextFile;
    Handle copy = nullptr;
    PtrToHand(data.data(), &copy, std::int32_t(data.size()));
    memory->SetHandle(copy);
    source.file.reset(memory);
    return source;
  }
  auto* file = new CTextFile;
  file->Init();
  source.file.reset(file);
  source.error = file->SetPath(path.c_str());
  if (source.error == noErr) source.error = file->Open(GENERIC_READ);
  if (source.error == noErr) {
    file->SetBufferSize(kReadBufferSize);
  } else {
    LogMessage("[ERROR] error %d attempting to open file %s", int(source.error), path.c_str());
  }
  return source;
}

// The budget import's settings from the parameters: periods, first_period (a period
// number), budget ("B" for budget B), credits ("positive": credits given as positive
// figures) and headings ("true" or "false"); what they leave open the text suggests.
BudgetImportSettings BudgetSettingsOf(const AssociativeList& options, const std::string& text) {
  BudgetImportSettings settings;
  settings.periods = std::int16_t(std::clamp(std::atoi(options.Lookup("periods").c_str()), 0, 1000));
  settings.firstPeriod = std::int16_t(std::clamp(std::atoi(options.Lookup("first_period").c_str()), 0, 32767));
  settings.budgetB = StrCaseEqual(options.Lookup("budget"), "B");
  settings.creditsPositive = StrCaseEqual(options.Lookup("credits"), "positive");
  const std::string headings = options.Lookup("headings");
  if (!headings.empty()) settings.headings = headings == "true" ? 1 : 0;
  return CompleteBudgetSettings(text, settings);
}

std::string WholeSource(CTextFile& source) {
  std::uint32_t length = 0;
  source.GetEOF(&length);
  std::string text(length, '\0');
  source.SetMark(0, 0);
  if (length > 0) source.ReadSome(text.data(), length);
  return text;
}

// Asset categories are the assets plug-in's: its handler "DADerir:DoAssetImport" takes the
// file's path. Text without a file, or without the plug-in, is refused.
std::string ImportAssetCategories(const std::string& path) {
  Str255 script;
  StringToPStr("DADerir", script);
  NativeHelperScript* head = HeadHost();
  if (path.empty() || !head || !FindLoadedScriptInChain(head, script)) return kCannotImportHere;
  Str255 key;
  StringToPStr("DADerir:DoAssetImport", key);
  std::vector<ScriptValue> arguments(1);
  arguments[0].SetText(path);
  head->InvokeHandler(key, arguments);
  arguments[0].Clear();
  return {};
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && StrCaseEqual(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string APIImport(const std::string& data, const std::string& path, const std::string& mapText,
                      std::string& output, const AssociativeList& parameters) {
  if (DocumentHooks().IsReadOnly()) return "user is read only";
  AssociativeList options = parameters;
  bool returnSequence = ParameterFlag(options, "return_seq");
  if (std::string handedOver; HandOverToServer(data, path, mapText, options, handedOver, output)) return handedOver;

  StCollectImportErrors collecting;
  OSErr code = noErr;
  std::string mapName = mapText.substr(0, kMapNameMax);
  std::int16_t table = TableOfName(options.Lookup("filename"));
  bool lookUpMap = false;
  bool keywordTable = false;
  bool statement = false;

  if (StartsWithNoCase(mapName, "<?xml")) {
    AssociativeList attributes;
    if (ReadParameterDocument(mapName, attributes)) {
      table = TableOfName(attributes.Lookup("file"));
      returnSequence = ParameterFlag(attributes, "return_seq");
      // The document's update, post, discard and seqnum stand before the caller's.
      AssociativeList replaced;
      for (const char* name : {"update", "post", "discard", "seqnum"})
        if (attributes.Contains(name)) replaced.Add(name, attributes.Lookup(name));
      for (std::size_t n = 0; n < options.Count(); ++n) replaced.Add(options.NameAt(n), options.ValueAt(n));
      options = std::move(replaced);
      const std::string map = attributes.Lookup("map");
      if (!map.empty()) {
        table = -1;
        mapName = map.substr(0, kMapNameMax);
        lookUpMap = true;
      } else {
        mapName.clear();
      }
    }
    if (!lookUpMap && table < 0) {
      output = "created: 0; updated: 0";
      return {};
    }
  } else if (StrCaseEqual(mapName, kStatementMapKeyword)) {
    statement = true;
  } else {
    for (const TableKeyword& keyword : kTableKeywords)
      if (StrCaseEqual(mapName, keyword.keyword)) {
        table = keyword.table;
        keywordTable = true;
      }
    lookUpMap = !keywordTable && !mapName.empty() && mapName != "xml";
  }

  if (lookUpMap) {
    const std::string mapPath = FindMapFile(mapName);
    if (mapPath.empty()) return APIErrorText(kMapNotFound);
    if (table < 0) {
      CMapList map;
      const OSErr loaded = LoadImportMap(map, mapPath, -1);
      if (loaded != noErr) return APIErrorText(loaded);
      HandOverImportMap(map);
      table = map.table;
    }
  }

  Source source = MakeImportSourceFile(data, path);
  if (source.error != noErr) return collecting.Text();

  ImportResult result;
  // A check runs the importer's check pass alone: the lines are checked, nothing is written.
  result.importAfterCheck = ParameterFlag(options, "check") ? 0 : 1;
  std::string error;
  bool xmlSource = false;
  {
    char head[kHeadBytes] = {};
    std::uint32_t length = 0;
    source.file->GetEOF(&length);
    const std::uint32_t read = std::min<std::uint32_t>(length, sizeof head);
    source.file->ReadSome(head, read);
    source.file->SetMark(0, 0);
    const std::string_view start(head, read);
    xmlSource = start.substr(0, 5) == "<?xml" || start.substr(0, 8) == "\xEF\xBB\xBF<?xml";
    // A source brought to a table without a map: what it holds decides, as for a drop on
    // the table's list (a statement on the transactions, XML, or the table's records).
    if (mapName.empty() && table >= 0) {
      const ImportSourceDecision decision = DecideImportSource(table, data.empty() ? path : "", start, false, false);
      if (decision.route == ImportRoute::kNoImporter) return kCannotImportHere;
      if (decision.route == ImportRoute::kAssetCategories) return ImportAssetCategories(data.empty() ? path : "");
      statement = decision.route == ImportRoute::kStatement;
      xmlSource = decision.route == ImportRoute::kXML;
    }
  }
  if (statement) {
    std::uint32_t length = 0;
    source.file->GetEOF(&length);
    if (length > kLargestStatementFile) return "Statement is too large";
    std::string text(length, '\0');
    if (length > 0) source.file->ReadSome(text.data(), length);
    const StatementImportOutcome outcome = ImportStatement(text, data.empty() ? path : "", options);
    if (!outcome.error.empty()) return outcome.error;
    output = returnSequence ? std::to_string(outcome.lastSequence) : StatementImportSummary(outcome);
    return {};
  }
  // Text records with the filename parameter and no map go through the table's own map
  // (or its fixed columns).
  Owned<CFixedLayoutImport> fixed(NewFixedLayoutImporter(table));
  Owned<CImport> mapped(table == kTransactionTable ? nullptr : NewMappedImporter(table));
  const bool textTable = table == kTransactionTable || table == kAccountTable || table == kLedgerTable;
  const bool tableMap = mapName.empty() && !xmlSource && (textTable || mapped || fixed);
  if (!tableMap && (mapName.empty() || StrCaseEqual(mapName, "xml"))) {
    if (!xmlSource) return "no map or data not xml";
    // Records rejected by a table's importer leave the rest of the file imported; the
    // caller hears of them.
    if (!ImportXMLFile(*source.file, result) || result.errors > 0) code = kErrorsInImport;
  } else if (fixed) {
    fixed->OpenFixedLayout(source.file.get());
    if (!fixed->Run(result) || result.tooManyErrors || result.reserved) code = kErrorsInImport;
  } else if (mapped) {
    mapped->OpenSource(source.file.get());
    const bool ran = mapped->Run(result);
    if (!ran || result.tooManyErrors || result.reserved) code = kErrorsInImport;
  } else if (table == 5) {
    // update replaces the transaction seqnum (recalled once the replacement is written);
    // with discard too, only an unposted one, which is deleted. discard alone imports and
    // deletes again what it wrote.
    const bool update = ParameterFlag(options, "update"), discard = ParameterFlag(options, "discard");
    const std::uint32_t replaced = update ? std::uint32_t(std::strtoul(options.Lookup("seqnum").c_str(), nullptr, 10)) : 0;
    if (update && replaced == 0) return "update needs the seqnum of the transaction to replace";
    Owned<CImportTrn> importer(new CImportTrn);
    importer->SetPostAfterImport(ParameterFlag(options, "post"));
    importer->SetReplacement(replaced, discard);
    importer->SetDiscardAfterImport(discard && !update);
    importer->OpenSource(source.file.get());
    const bool ran = importer->Run(result);
    if (!importer->ReplacementRefusal().empty()) return importer->ReplacementRefusal();
    if (!ran || result.tooManyErrors || result.reserved) code = kErrorsInImport;
    // Transactions the posting refused stay written, unposted: the caller hears of them.
    if (code == noErr && importer->PostFailures() > 0)
      error = std::to_string(importer->PostFailures()) + " imported transaction(s) could not be posted";
  } else if (table == kAccountTable) {
    // A chart of accounts in the importer's fixed columns, after a line of headings unless
    // headings is "false"; existing accounts are updated with update.
    const bool headings = options.Lookup("headings") != "false";
    if (!ImportAccountsText(WholeSource(*source.file), headings, ParameterFlag(options, "update"), result))
      code = kErrorsInImport;
  } else if (table == kLedgerTable) {
    const std::string text = WholeSource(*source.file);
    if (!ImportBudgets(text, BudgetSettingsOf(options, text), result)) code = kErrorsInImport;
  } else {
    // A table no importer reads.
    code = kBadTableName;
  }

  // Only a failed import answers with what it logged: a successful one may log notes too
  // (text converted from Windows-1252, warnings about codes) and is still a success.
  if (code != noErr) error = collecting.Text();
  if (code != noErr && error.empty()) error = APIErrorText(code);
  // The base importer's run reports the table's next number when records were added.
  if (returnSequence) output = std::to_string(result.firstNewSequence != 0 ? result.nextSequence : 0);
  if (output.empty()) {
    output = "created: " + std::to_string(result.created) + "; updated: " + std::to_string(result.updated);
    if (result.installed > 0) output += "; installed: " + std::to_string(result.installed);
    if (result.rejected > 0) output += "; rejected: " + std::to_string(result.rejected);
  }
  return error;
}
