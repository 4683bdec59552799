/*
 * Builds an XML document for a script through a handle: one call opens a writer on a temporary
 * file, later calls add elements, and the last returns the file's text and drops the handle. Names
 * are checked before the handle is looked up, and both before any markup is written. Attributes
 * are first queued on the writer and go out with the next tag, so queueing them and writing that
 * tag belong together. Begin and end calls are not matched against each other.
 */
#include "script/builtins/xml_writer_builtins.h"

#include <memory>
#include <string>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/script_handles.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "script/value_conversions.h"
#include "storage/text_file.h"
#include "storage/text_file_temp.h"
#include "storage/xml_writer.h"

namespace {

constexpr ScriptHandleFamily kWriters = ScriptHandleFamily::kXmlWriter;
constexpr std::int32_t kNumberFormat = 19;  // "%1.8f" less trailing zeros and point
constexpr std::int32_t kDateStyle = -7;     // YYYYMMDDhhmmss
constexpr FourCharCode kXmlKind = MakeFourCharCode("XML ");

// One script's document: the writer and the temporary file it writes, deleted with it.
class CScriptXmlWriter : public MScriptHandleObject {
 public:
  // Takes over file: the destructor deletes and disposes of it, so the caller must do neither.
  explicit CScriptXmlWriter(CTextFile* file) : mFile(file), mWriter(file, true, true, true) {}
  ~CScriptXmlWriter() override {
    mFile->Delete();
    mFile->Dispose();
  }
  // A copy would delete and dispose of the same file a second time.
  CScriptXmlWriter(const CScriptXmlWriter&) = delete;
  CScriptXmlWriter& operator=(const CScriptXmlWriter&) = delete;

  XMLWriter& Writer() { return mWriter; }
  std::string Text() {
    std::string text;
    mFile->ReadAllToString(text);
    return text;
  }

 private:
  CTextFile* mFile;
  XMLWriter mWriter;
};

bool IsNameStart(unsigned char c) {
  // Bytes from 0x80 up pass one by one, so a UTF-8 name is accepted without being decoded. The
  // parameter must stay unsigned: as a signed char such bytes would be negative and fail.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

// The element name at index as text that is an XML name; error 17 otherwise.
bool NameArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::string& name) {
  if (!TextArgument(parser, args, index, name)) return false;
  if (IsXmlName(name)) return true;
  ReportError(parser, kErrTypeConversion);
  return false;
}

// The writer of the first argument (error 42 when it is none).
CScriptXmlWriter* WriterArgument(CParser* parser, ParameterArray* args) {
  return HandleArgument<CScriptXmlWriter>(parser, args, 0, kWriters);
}

// Pending attributes from an array argument (any other kind is ignored): each element's
// key and its value as text; a key that is no XML name refuses the call with error 17.
bool AddAttributes(CParser* parser, ParameterArray* args, std::int32_t index, XMLWriter& writer) {
  // Attributes are optional: index counts from 0, so index 2 needs at least three arguments.
  if (args->Count() <= index) return true;
  const ScriptValue& value = *(*args)[index];
  if (value.kind != kValueArray || !value.payload.array) return true;
  CAssociativeArray* array = value.payload.array;
  for (std::int32_t i = 1; i <= array->Count(); ++i) {
    CVariable* element = array->IdentifierAt(i)->AsVariable();
    // An element that is not a variable is skipped without an error.
    if (!element) continue;
    const std::string key = PStrToString(element->mName);
    // Keys before this one are already queued, which is why a refusal has to clear the queue.
    if (!IsXmlName(key)) {
      // A refused call leaves nothing pending for the next tag.
      writer.attributes.Clear();
      ReportError(parser, kErrTypeConversion);
      return false;
    }
    // The value passes through a Str255, a length byte and at most 255 bytes of text.
    Str255 text;
    element->GetText(text);
    writer.attributes.Add(key, PStrToString(text));
  }
  return true;
}

}  // namespace

bool IsXmlName(std::string_view name) {
  if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0]))) return false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    // "a-1" passes; "a b" fails here at the space, while "1a" has already failed on its first
    // byte.
    if (!IsNameStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  }
  return true;
}

void IntrinsicCreateXMLDoc(CParser* parser, ParameterArray*, ScriptValue* result) {
  CTextFile* file = MakeTempFile(kXmlKind);
  if (!file) return ReportError(parser, kErrFileAccess);
  // The object owns the file from here on, and the registry owns the object.
  result->SetHandle(AddScriptHandle(kWriters, parser, std::make_unique<CScriptXmlWriter>(file)));
}

void IntrinsicBeginXMLElement(CParser* parser, ParameterArray* args, ScriptValue*) {
  std::string name;
  if (!CheckArgumentCount(parser, args, 2) || !NameArgument(parser, args, 1, name)) return;
  CScriptXmlWriter* writer = WriterArgument(parser, args);
  if (!writer || !AddAttributes(parser, args, 2, writer->Writer())) return;
  writer->Writer().StartElement(name.c_str());
}

// Arguments from index 0: writer, name, value, then optionally the attribute array and a number
// that asks for CDATA when it is not 0.
void IntrinsicAddXMLElement(CParser* parser, ParameterArray* args, ScriptValue*) {
  std::string name;
  if (!CheckArgumentCount(parser, args, 3) || !NameArgument(parser, args, 1, name)) return;
  CScriptXmlWriter* writer = WriterArgument(parser, args);
  if (!writer || !AddAttributes(parser, args, 3, writer->Writer())) return;
  XMLWriter& out = writer->Writer();
  ScriptValue& value = *(*args)[2];
  Str255 formatted;
  // Numbers and dates get fixed formats here instead of the general text conversion: 1 / 3 gives
  // 0.33333333 and 2 gives 2.
  if (value.kind == kValueNumber || value.kind == kValueDate) {
    if (value.kind == kValueNumber) {
      StartNumFormatter().FormatNumber(kNumberFormat, value.payload.number, formatted);
    } else {
      StartNumFormatter().FormatDate(kDateStyle, value.payload.date, formatted);
      // Midnight: the date alone.
      if (formatted[0] == 14 && PStrToString(formatted).substr(8) == "000000") formatted[0] = 8;
    }
    out.OpenTag(name.c_str());
    out.WriteEscaped(formatted + 1, formatted[0]);
    return out.CloseTag(name.c_str());
  }
  // A value without a text writes nothing; its attributes stay pending.
  if (!ArgumentToText(parser, value)) return;
  const std::string_view text = value.Text();
  // Decided before the CDATA argument is read, so an empty text gives an empty element either way.
  if (text.empty()) return out.WriteEmptyElement(name.c_str());
  double cdata = 0;
  // Only a number counts: a text "1" leaves cdata at 0 and the value is written escaped.
  if (args->Count() > 4 && (*args)[4]->kind == kValueNumber) cdata = (*args)[4]->payload.number;
  if (cdata != 0)
    out.WriteCDATA(name.c_str(), text.data(), static_cast<std::int32_t>(text.size()));
  else
    out.WriteText(name.c_str(), text.data(), static_cast<std::int32_t>(text.size()));
}

void IntrinsicEndXMLElement(CParser* parser, ParameterArray* args, ScriptValue*) {
  std::string name;
  if (!CheckExactCount(parser, args, 2) || !NameArgument(parser, args, 1, name)) return;
  if (CScriptXmlWriter* writer = WriterArgument(parser, args)) writer->Writer().EndElement(name.c_str());
}

void IntrinsicFinaliseXMLDoc(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  CScriptXmlWriter* writer = WriterArgument(parser, args);
  if (!writer) return;
  // The text is copied out first, because removing the handle destroys the writer and its file.
  // Elements still open are not closed here.
  const std::string text = writer->Text();
  RemoveScriptHandle(kWriters, (*args)[0]->payload.scriptHandle);
  result->SetText(text);
}
