/*
 * Lets scripts read XML as a stream of events through expat. A script creates a parser, names its
 * handlers and feeds it text; expat then calls the three C callbacks, which find their object
 * through the user data, build the script arguments and run the named handler through Deliver.
 * Deliver uses the caller and name table that Parse stores for the length of one call, so the
 * callbacks depend on running inside Parse. The same stored caller marks the parser as busy, which
 * XML_Parse and XML_Free check first.
 */
#include "script/builtins/xml_parser_builtins.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/pstring.h"
#include "script/builtins/array_builtins.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/script_handler_call.h"
#include "script/builtins/script_handles.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"

namespace {

constexpr ScriptHandleFamily kExpat = ScriptHandleFamily::kExpat;

// The object behind a parser handle: the expat parser and the names of its handlers
// (empty: none).
class CExpatScriptParser : public MScriptHandleObject {
 public:
  CExpatScriptParser() : mParser(XML_ParserCreate(nullptr)) { XML_SetUserData(mParser, this); }
  ~CExpatScriptParser() override { XML_ParserFree(mParser); }
  CExpatScriptParser(const CExpatScriptParser&) = delete;
  CExpatScriptParser& operator=(const CExpatScriptParser&) = delete;

  bool Made() const { return mParser != nullptr; }
  XML_Parser Parser() const { return mParser; }
  // True from inside a handler too, since handlers run before Parse clears mCaller.
  bool Parsing() const { return mCaller != nullptr; }

  // Feeds bytes; handlers run with caller's context and names meanwhile.
  int Parse(CParser* caller, const char* bytes, std::size_t count, bool final) {
    mCaller = caller;
    mNames = caller->mNames;
    int status = XML_STATUS_OK;
    // expat counts in int: a longer text goes in pieces, the last one carrying final.
    constexpr std::size_t kPiece = 1 << 30;
    std::size_t at = 0;
    // The body runs once even for an empty text, so an empty final call still tells expat that the
    // document has ended.
    do {
      const std::size_t n = std::min(kPiece, count - at);
      // A text of 2.5 GiB goes in as 1, 1 and 0.5 GiB, and final can be true just for the third.
      // An error status ends the loop with the rest unread.
      status = XML_Parse(mParser, bytes + at, static_cast<int>(n), final && at + n == count);
      at += n;
    } while (status == XML_STATUS_OK && at < count);
    // Cleared after a failed parse as well; otherwise the parser would count as busy and could not
    // be freed.
    mCaller = nullptr;
    mNames = nullptr;
    return status;
  }

  std::string mStartHandler, mEndHandler, mTextHandler;

  // Runs the handler named in *name with args; a failing handler's name is cleared.
  void Deliver(std::string* name, std::vector<ScriptValue>& args) {
    ScriptValue result;
    const bool called = CallScriptHandlerByName(mCaller, mNames, *name, args, result);
    // The name is the object's own member, so clearing it silences that event from now on. If no
    // handler was called the name stays and is tried again at the next event.
    if (called && result.IsError()) name->clear();
    result.Clear();
    for (ScriptValue& arg : args) arg.Clear();
  }

 private:
  XML_Parser mParser;
  CParser* mCaller = nullptr;  // while inside Parse
  CNameTable* mNames = nullptr;
};

ScriptValue Text(const char* bytes, std::size_t count) {
  ScriptValue value;
  value.SetText(std::string_view(bytes, count));
  return value;
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* self = static_cast<CExpatScriptParser*>(data);
  // The C callback stays registered when a name is empty, so the test is made here, before an
  // array is built for nothing.
  if (self->mStartHandler.empty()) return;
  auto* array = new CAssociativeArray;
  // expat passes names and values in turn up to a null pointer: x, 1, y, 2, null gives two
  // elements.
  for (const XML_Char** a = attributes; a[0]; a += 2) {
    ScriptValue key = Text(a[0], std::strlen(a[0]));
    ScriptValue value = Text(a[1], std::strlen(a[1]));
    StoreArrayElement(array, key, value);
    key.Clear();
    value.Clear();
  }
  std::vector<ScriptValue> args(2);
  args[0].SetText(name);
  args[1].SetArray(array);
  self->Deliver(&self->mStartHandler, args);
}

void XMLCALL EndElement(void* data, const XML_Char* name) {
  auto* self = static_cast<CExpatScriptParser*>(data);
  if (self->mEndHandler.empty()) return;
  std::vector<ScriptValue> args(1);
  args[0].SetText(name);
  self->Deliver(&self->mEndHandler, args);
}

void XMLCALL CharacterData(void* data, const XML_Char* text, int length) {
  auto* self = static_cast<CExpatScriptParser*>(data);
  if (self->mTextHandler.empty()) return;
  std::vector<ScriptValue> args;
  // The text has no terminating zero, so the length must be used. expat may deliver one run of
  // text in several calls.
  args.push_back(Text(text, static_cast<std::size_t>(length)));
  self->Deliver(&self->mTextHandler, args);
}

// The parser of the first argument after the count check; null after an error.
CExpatScriptParser* ParserArgument(CParser* parser, ParameterArray* args, std::int32_t least, std::int32_t most) {
  if (!CheckArgumentCount(parser, args, least, most)) return nullptr;
  return HandleArgument<CExpatScriptParser>(parser, args, 0, kExpat);
}

// A handler name argument, cut to 63 bytes on a character boundary.
bool HandlerName(CParser* parser, ParameterArray* args, std::int32_t index, std::string& name) {
  std::string text;
  // name is written only on success, which lets callers pass a member directly.
  if (!TextArgument(parser, args, index, text)) return false;
  Str255 cut;
  CToPStr(text.c_str(), cut, static_cast<int>(kXmlHandlerNameMax));
  name = PStrToString(cut);
  return true;
}

}  // namespace

void IntrinsicXMLParserCreate(CParser* parser, ParameterArray*, ScriptValue* result) {
  auto object = std::make_unique<CExpatScriptParser>();
  if (!object->Made()) return ReportError(parser, kErrFunctionParameter);
  result->SetHandle(AddScriptHandle(kExpat, parser, std::move(object)));
}

void IntrinsicXMLSetElementHandler(CParser* parser, ParameterArray* args, ScriptValue*) {
  CExpatScriptParser* object = ParserArgument(parser, args, 3, 3);
  std::string start, end;
  // Both names are read before either is stored, so an error in the second leaves the old pair in
  // place.
  if (!object || !HandlerName(parser, args, 1, start) || !HandlerName(parser, args, 2, end)) return;
  object->mStartHandler = start;
  object->mEndHandler = end;
  XML_SetElementHandler(object->Parser(), &StartElement, &EndElement);
}

void IntrinsicXMLSetCharacterDataHandler(CParser* parser, ParameterArray* args, ScriptValue*) {
  CExpatScriptParser* object = ParserArgument(parser, args, 2, 2);
  if (!object || !HandlerName(parser, args, 1, object->mTextHandler)) return;
  XML_SetCharacterDataHandler(object->Parser(), &CharacterData);
}

void IntrinsicXMLParse(CParser* parser, ParameterArray* args, ScriptValue* result) {
  CExpatScriptParser* object = ParserArgument(parser, args, 2, kAnyArgumentCount);
  if (!object) return;
  // expat cannot be entered again from its own callback.
  if (object->Parsing()) return ReportError(parser, kErrNotNow);
  std::string_view text;
  if (!TextArgumentView(parser, args, 1, text)) return;
  double final = 0;
  if (args->Count() > 2 && !NumberArgument(parser, args, 2, final)) return;
  // NaN is not 0: final.
  result->SetNumber(object->Parse(parser, text.data(), text.size(), !(final == 0)));
}

void IntrinsicXMLFree(CParser* parser, ParameterArray* args, ScriptValue*) {
  CExpatScriptParser* object = ParserArgument(parser, args, 1, 1);
  if (!object) return;
  // A handler that freed its parser would destroy the object whose callback is still running.
  if (object->Parsing()) return ReportError(parser, kErrNotNow);
  RemoveScriptHandle(kExpat, (*args)[0]->payload.scriptHandle);
}
