#include "documents/document_dump_reader.h"

#include <expat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int16_t kNoTable = -1;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Hexadecimal text into bytes; false for an odd length or a non-digit.
bool DecodeHex(const std::string& text, std::vector<unsigned char>& bytes) {
  if (text.size() % 2 != 0) return false;
  bytes.resize(text.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char high = text[2 * i], low = text[2 * i + 1];
    if (!IsHexDigit(high) || !IsHexDigit(low)) return false;
    bytes[i] = static_cast<unsigned char>(HexValue(high) << 4 | HexValue(low));
  }
  return true;
}

// "_N" with N a field number of at most five digits: N; else -1.
std::int16_t FieldNumberOf(const std::string& name) {
  if (name.size() < 2 || name.size() > 6 || name[0] != '_') return -1;
  long value = 0;
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    value = value * 10 + (name[i] - '0');
  }
  return value > 32767 ? -1 : std::int16_t(value);
}

bool ParseGroup(const std::string& name, DumpGroup* group) {
  static const char* const kNames[] = {"longs", "shorts", "booleans", "chars", "doubles", "strings"};
  for (int i = 0; i < 6; ++i) {
    if (name == kNames[i]) {
      *group = DumpGroup(i);
      return true;
    }
  }
  return false;
}

bool IsPeriodArray(const std::string& name) {
  return name == "period_names" || name == "period_opened" || name == "period_closed" || name == "period_purged" ||
         name == "period_last_day";
}

}  // namespace

// The read's state: the open elements, the text of the innermost one and the positions
// that the layout counts.
struct CDocumentDumpReader::State {
  explicit State(MDumpSink& s) : sink(s), parser(XML_ParserCreate("UTF-8")) {}
  ~State() { XML_ParserFree(parser); }

  MDumpSink& sink;
  XML_Parser parser;
  std::vector<std::string> path;  // names of the open elements, root first
  std::string text;               // character data of the innermost element
  bool hexText = false;           // the innermost element carries hex="1"
  DumpFieldRef fieldRef;          // the record field element being read
  bool failed = false;
  std::int32_t errorCode = 0;
  std::int32_t errorLine = 0;

  std::int32_t itemPosition = 0;  // within a general group or a period array
  DumpGroup group = DumpGroup::kLongs;
  std::int32_t blobType = 0;
  std::int16_t blobId = 0;
  std::vector<unsigned char> blobData;
  bool blobHasData = false;
  std::int16_t table = kNoTable;
  bool inRecords = false;
  bool inRecord = false;

  // The name of the element depth levels up from the innermost (0: the innermost).
  const std::string& Up(std::size_t levels) const {
    static const std::string kNone;
    return path.size() > levels ? path[path.size() - 1 - levels] : kNone;
  }
  bool Under(const char* parent, const char* grandparent = nullptr) const {
    return Up(1) == parent && (!grandparent || Up(2) == grandparent);
  }
  // A "blob" element (in "blobs" of "blob_data", or in "blob_data" itself), levels up.
  bool IsBlob(std::size_t levels) const {
    return Up(levels) == "blob" && (Up(levels + 1) == "blobs" || Up(levels + 1) == "blob_data");
  }

  void Fail(std::int32_t code) {
    if (failed) return;
    failed = true;
    errorCode = code;
    errorLine = std::int32_t(XML_GetCurrentLineNumber(parser));
    XML_StopParser(parser, XML_FALSE);
  }

  void Start(const char* name, const char** attributes) {
    if (failed) return;
    path.emplace_back(name);
    text.clear();
    hexText = false;
    if (path.size() > std::size_t(kDumpMaxDepth)) return Fail(kDumpContentError);
    std::string nameAttribute;
    for (const char** a = attributes; a && a[0]; a += 2) {
      if (std::strcmp(a[0], "hex") == 0) hexText = std::strcmp(a[1], "1") == 0;
      if (std::strcmp(a[0], "n") == 0 || std::strcmp(a[0], "name") == 0) nameAttribute = a[1];
    }
    const std::string& element = path.back();
    // A record's fields hold text only: an element inside one (another table, records or
    // record among them) is damage.
    if (inRecord && Up(2) == "record") return Fail(kDumpContentError);
    if (inRecord && path.size() >= 2 && Up(1) == "record") {
      const std::string& source = (element == "f" || element == "field") ? nameAttribute : element;
      fieldRef.number = FieldNumberOf(source);
      fieldRef.name = fieldRef.number >= 0 ? std::string() : source;
      return;
    }
    if (Under("gen_data", "document") && ParseGroup(element, &group)) {
      itemPosition = 0;
    } else if (Under("period_data", "document") && IsPeriodArray(element)) {
      itemPosition = 0;
    } else if (IsBlob(0)) {
      blobType = 0;
      blobId = 0;
      blobData.clear();
      blobHasData = false;
    } else if (element == "table" && Under("file_data", "document")) {
      table = kNoTable;
    } else if (element == "records" && Under("table", "file_data")) {
      if (table == kNoTable || inRecords) return Fail(kDumpContentError);
      inRecords = true;
      if (!sink.BeginRecords(table)) return Fail(kDumpContentError);
    } else if (element == "record" && inRecords && Under("records")) {
      inRecord = true;
      sink.BeginRecord();
    }
  }

  void Characters(const char* bytes, int count) {
    if (failed || count <= 0) return;
    if (text.size() + std::size_t(count) > kDumpMaxText) return Fail(kDumpContentError);
    text.append(bytes, std::size_t(count));
  }

  // The innermost element's text as its value: decoded from hexadecimal when it says so.
  bool Value(std::string& value) {
    if (!hexText) {
      value.swap(text);
      return true;
    }
    std::vector<unsigned char> bytes;
    if (!DecodeHex(text, bytes)) return false;
    value.assign(bytes.begin(), bytes.end());
    return true;
  }

  void End() {
    if (failed || path.empty()) return;
    const std::string element = path.back();
    EndElement(element);
    path.pop_back();
    text.clear();
    hexText = false;
  }

  void EndElement(const std::string& element) {
    if (inRecord && Up(1) == "record") {
      std::string value;
      if (!Value(value)) return Fail(kDumpContentError);
      sink.RecordField(fieldRef, value);
      return;
    }
    if (element == "record" && inRecord) {
      inRecord = false;
      if (!sink.EndRecord()) Fail(kDumpContentError);
      return;
    }
    if (element == "records" && inRecords) {
      inRecords = false;
      if (!sink.EndRecords()) Fail(kDumpContentError);
      return;
    }
    if (element == "file_num" && Under("table", "file_data")) {
      char* end = nullptr;
      const long number = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != 0 || number < 0 || number > 32767) return Fail(kDumpContentError);
      table = std::int16_t(number);
      return;
    }
    if (element == "xml_version" && Under("meta", "document")) return sink.Version(text);
    if (Up(2) == "gen_data" && Up(3) == "document" && ParseGroup(Up(1), &group)) {
      std::string value;
      if (!Value(value)) return Fail(kDumpContentError);
      sink.GeneralItem(group, itemPosition++, value);
      return;
    }
    if (Under("company_data", "document")) {
      std::string value;
      if (!Value(value)) return Fail(kDumpContentError);
      return sink.CompanyField(element, value);
    }
    if (Under("period_data", "document") && !IsPeriodArray(element)) return sink.PeriodValue(element, 0, text);
    if (Up(2) == "period_data" && IsPeriodArray(Up(1))) return sink.PeriodValue(Up(1), itemPosition++, text);
    if (IsBlob(1)) return BlobPart(element);
    if (IsBlob(0)) {
      // A blob without data is left out; its data are what its text holds.
      if (blobHasData && !sink.Blob(blobType, blobId, blobData)) Fail(kDumpContentError);
    }
  }

  void BlobPart(const std::string& element) {
    if (element == "type") {
      blobType = std::int32_t(std::strtol(text.c_str(), nullptr, 10));
    } else if (element == "id") {
      blobId = std::int16_t(std::strtol(text.c_str(), nullptr, 10));
    } else if (element == "data") {
      if (!DecodeHex(text, blobData)) return Fail(kDumpContentError);
      blobHasData = true;
    }
  }
};

namespace {

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  static_cast<CDocumentDumpReader::State*>(data)->Start(name, attributes);
}
void XMLCALL OnEnd(void* data, const XML_Char*) { static_cast<CDocumentDumpReader::State*>(data)->End(); }
void XMLCALL OnCharacters(void* data, const XML_Char* bytes, int count) {
  static_cast<CDocumentDumpReader::State*>(data)->Characters(bytes, count);
}
// A dump declares no entities: one that does is refused before it can expand.
void XMLCALL OnEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*) {
  static_cast<CDocumentDumpReader::State*>(data)->Fail(kDumpContentError);
}

}  // namespace

CDocumentDumpReader::CDocumentDumpReader(MDumpSink& sink) : mState(std::make_unique<State>(sink)) {
  XML_Parser parser = mState->parser;
  XML_SetUserData(parser, mState.get());
  XML_SetElementHandler(parser, &OnStart, &OnEnd);
  XML_SetCharacterDataHandler(parser, &OnCharacters);
  XML_SetEntityDeclHandler(parser, &OnEntityDeclaration);
  // No document type definitions or external entities: a dump is plain elements.
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

CDocumentDumpReader::~CDocumentDumpReader() = default;

bool CDocumentDumpReader::Feed(const char* bytes, std::size_t count, bool last) {
  State& state = *mState;
  if (state.failed) return false;
  while (true) {
    const int piece = int(std::min<std::size_t>(count, 1u << 20));
    const bool final = last && std::size_t(piece) == count;
    if (XML_Parse(state.parser, bytes, piece, final ? 1 : 0) != XML_STATUS_OK) {
      if (!state.failed) {
        state.failed = true;
        state.errorCode = std::int32_t(XML_GetErrorCode(state.parser));
        state.errorLine = std::int32_t(XML_GetCurrentLineNumber(state.parser));
      }
      return false;
    }
    if (state.failed) return false;
    bytes += piece;
    count -= std::size_t(piece);
    if (count == 0) return true;
  }
}

std::int32_t CDocumentDumpReader::ErrorCode() const { return mState->errorCode; }
std::int32_t CDocumentDumpReader::ErrorLine() const { return mState->errorLine; }
