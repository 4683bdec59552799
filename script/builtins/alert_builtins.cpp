/*
 * Carries out the script functions that show an alert, speak, and read or write the clipboard, and
 * keeps the clipboard source they share. Alert, Say and the clipboard write convert their
 * arguments first and return at once when a conversion fails, so nothing is shown, spoken or
 * written after a bad argument. A clipboard read goes through a permission check that looks in the
 * script property table before it opens a dialog. The alert text and the permission question both
 * take the author information from the same lookup of "meta".
 */
#include "script/builtins/alert_builtins.h"

#include <cstring>
#include <string>

#include "foundation/app_flags.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "documents/privileges.h"
#include "documents/speech.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"

namespace {

constexpr char kPropertiesTableName[] = "gScriptProperties";

// Null until a source is installed. ProgramClipboard calls it anew on each use, so replacing the
// source takes effect at once.
ScriptClipboardSource sClipboard = nullptr;

std::string ScriptNameOf(CParser* parser) { return PStrToString(parser->ScriptName()); }

// The text of the running script's meta identifier; empty when it has none.
std::string MetaText(CParser* parser) {
  CIdentifier* meta = parser->mNames ? CNameTable::Lookup(parser->mNames, PStrConstant("meta"), kWholeChain) : nullptr;
  CVariable* variable = meta ? meta->AsVariable() : nullptr;
  std::string text;
  // A "meta" that holds a number or another kind counts as absent; it is not converted to text.
  if (variable && variable->mValue.kind == kValueText) variable->GetStringValue(text);
  return text;
}

// The table of persistent script properties, found up the running script's scope chain.
CNameTable* PropertiesTable(CParser* parser) {
  // The walk starts at the script's own table and goes outward, so the nearest table of that name
  // wins.
  for (CNameTable* table = parser->mNames; table; table = table->mParent)
    if (PStrToString(table->mName) == kPropertiesTableName) return table;
  return nullptr;
}

std::string ClipboardAccessName(CParser* parser) { return "__" + ScriptNameOf(parser) + ".clipboard_access"; }

// Whether the running script may read the clipboard: leave given for good, else asked.
bool AskClipboardAccess(CParser* parser) {
  Str255 name;
  // The name cut to 255 bytes serves both the lookup and the later insertion, so a long script
  // name still finds its stored permission.
  CToPStr(ClipboardAccessName(parser).c_str(), name, 255);
  CNameTable* properties = PropertiesTable(parser);
  // The existence of the name is the permission; the stored 1.0 is not read.
  if (properties && CNameTable::Lookup(properties, name, 1)) return true;
  const std::string question = "Allow the script \"" + ScriptNameOf(parser) + "\" to read your clipboard?";
  std::string meta = MetaText(parser);
  if (meta.empty()) meta = "The script does not contain any author information";
  const int answer = RunAlertDialog(question.c_str(), meta.c_str(), 0, nullptr, "Allow Once", "Do Not Allow",
                                    "Always Allow", 0);
  // Without a property table the answer "Always Allow" still grants this read but is not
  // remembered.
  if (answer == 3 && properties) {
    CVariable* allowed = NewIdentifier(name, kValueNumber, 1.0);
    allowed->mPersistent = true;
    properties->Insert(allowed);
  }
  // Any answer but 1 and 3 refuses, so a dialog that gives no choice counts as a refusal.
  return answer == 1 || answer == 3;
}

}  // namespace

void InstallScriptClipboard(ScriptClipboardSource source) { sClipboard = source; }

MClipboard* ProgramClipboard() { return sClipboard ? sClipboard() : nullptr; }

std::string ScriptMetaText(CParser* parser) { return MetaText(parser); }

void IntrinsicAlert(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  // Slot 0 is the message, 1 the detail, 2 to 4 the button titles. An empty message given by the
  // script replaces "Alert", while NULL keeps it.
  std::string texts[5] = {"Alert", "", "", "", ""};
  for (std::int32_t i = 0; i < 5 && i < args->Count(); ++i) {
    const ScriptValue& value = *(*args)[i];
    if (value.kind == kValueHandle && value.payload.handle == nullptr) continue;  // NULL keeps the default
    std::string text;
    if (!TextArgument(parser, args, i, text)) return;
    if (i < 2 || !text.empty()) texts[i] = text;
  }
  std::int32_t timeout = 0;
  if (args->Count() > 5 && !TruncatedArgument(parser, args, 5, timeout)) return;
  // Set before the headless return, so that path answers 0.
  result->SetNumber(0);
  if (HeadlessFlag) {
    LogMessage("[ALERT] %s %s", texts[0].c_str(), texts[1].c_str());
    return;
  }
  const std::string name = ScriptNameOf(parser);
  const std::string explanation =
      name.empty() ? "The Alert function" : "This alert was posted by a script named " + name + ". " + MetaText(parser);
  const std::string detail = texts[1].empty() ? explanation : texts[1] + "\n\n" + explanation;
  // Buttons keep their numbers: an empty title before a given one is the default's.
  const bool anyButton = !texts[2].empty() || !texts[3].empty() || !texts[4].empty();
  // The dialog answers by position, so gaps are filled: with only a third title "Skip", the
  // buttons become "OK", "Cancel", "Skip" and "Skip" still answers 3.
  if (anyButton && texts[2].empty()) texts[2] = "OK";
  if (!texts[4].empty() && texts[3].empty()) texts[3] = "Cancel";
  // The pointers lead into texts, which must stay unchanged until the dialog has returned.
  auto button = [&](int i) { return texts[i].empty() ? nullptr : texts[i].c_str(); };
  const char* first = anyButton ? button(2) : kDefaultButtons;
  const int answer = RunAlertDialog(texts[0].c_str(), detail.c_str(), 0, nullptr, first, button(3), button(4), timeout);
  result->SetNumber(answer);
  // Control held while the alert closes stops a named script, for a user who may script.
  if (!name.empty() && CurrentUIPort().KeyIsDown(kKeyControl) && CheckPrivilege(kScriptingPrivilege, false))
    throw Exception(kErrUserBreak, "user stopped script");
}

void IntrinsicSay(CParser* parser, IntrinsicArgs* args, ScriptValue*) {
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  if (!CheckExactCount(parser, args, 1)) return;
  std::string text;
  if (!TextArgument(parser, args, 0, text)) return;
  // Unavailable speech says nothing and raises nothing.
  Str255 spoken;
  CToPStr(text.c_str(), spoken, 255);
  SpeakText(PStrToString(spoken));
}

void IntrinsicGetClipboardText(CParser* parser, IntrinsicArgs*, ScriptValue* result) {
  // Set first, so a missing clipboard or a refusal yields empty text and no error.
  result->SetText("");
  MClipboard* clipboard = ProgramClipboard();
  // The clipboard is tested before the permission, so the user is not asked when there is nothing
  // to read.
  if (!clipboard || !AskClipboardAccess(parser)) return;
  if (auto text = clipboard->GetText()) result->SetText(*text);
}

// The HTML test looks for the bytes "<p" or "<html" anywhere in the text, in lower case; "a < b"
// holds neither and goes as plain text.
void IntrinsicPutClipboardText(CParser* parser, IntrinsicArgs* args, ScriptValue*) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string text;
  if (!TextArgument(parser, args, 0, text)) return;
  MClipboard* clipboard = ProgramClipboard();
  if (!clipboard) return;
  // Text holding a paragraph or html element also goes as HTML, for programs that paste it.
  if ((text.size() >= 2 && text.find("<p") != std::string::npos) ||
      (text.size() >= 5 && text.find("<html") != std::string::npos))
    PutClipboardHTML(*clipboard, text);
  else
    clipboard->SetText(text);
}
