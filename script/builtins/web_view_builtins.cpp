/*
 * Lets scripts load pages into the web views of their windows, run script text there and change
 * settings. The built-ins check the argument count first, then find window and item through
 * WebViewArguments, and hand the work to the object ScriptWebViews() gives. WebViewControl takes
 * its command as text, which ParseWebViewCommand splits into a word and parameters and
 * WebViewSettingsOf turns into settings. A failed check ends the built-in before any page is
 * loaded or setting changed.
 */
#include "script/builtins/web_view_builtins.h"

#include <cstdint>
#include <string>

#include "script/builtins/builtin_args.h"
#include "script/builtins/script_handles.h"
#include "script/builtins/script_web_views.h"
#include "script/builtins/script_windows.h"
#include "script/parser.h"
#include "script/script_value.h"

namespace {

constexpr ScriptErrorCode kErrBadArgument = 17;
// Not owned: it must stay alive until another object or null is installed.
MScriptWebViews* sInstalled = nullptr;
// Answers while nothing is installed, so callers need no null test.
MScriptWebViews sDefaults;

// Only A to Z are folded, and word must already be in lower case.
bool LowerEquals(std::string text, const char* word) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text == word;
}

// The web view of arguments 0 and 1: 42 without the window, 17 for an item it does not
// have (a number out of range, a name no item has), 516 for an item that is no web view.
bool WebViewArguments(CParser* parser, ParameterArray* args, CForm*& window, std::int16_t& item) {
  // Reads arguments 0 and 1 without a count check, so the caller must have checked the count.
  // window and item are meant for use only after a true answer.
  const ScriptValue& reference = *(*args)[0];
  window = reference.kind == kValueHandle ? ScriptWindows().FindWindowForHandle(reference.payload.scriptHandle) : nullptr;
  if (!window) {
    ReportObjectNotFound(parser);
    return false;
  }
  if ((*args)[1]->kind == kValueNumber) {
    std::int32_t number = 0;
    if (!TruncatedArgument(parser, args, 1, number)) return false;
    item = static_cast<std::int16_t>(number);
  } else {
    std::string name;
    if (!TextArgument(parser, args, 1, name)) return false;
    // An unknown name has no error of its own here: it must come back outside 1 to ItemCount for
    // the range test below to report it.
    item = ScriptWindows().FindItemIndex(*window, name);
  }
  // Items count from 1. This test comes first so that IsWebView is asked only about items the
  // window has.
  if (item < 1 || item > ScriptWindows().ItemCount(*window)) {
    ReportError(parser, kErrBadArgument);
    return false;
  }
  if (!ScriptWebViews().IsWebView(*window, item)) {
    ReportError(parser, kWindowValueNotValid);
    return false;
  }
  return true;
}

// The name is a Pascal string, with its length in byte 0; a script without a name gives the empty
// text.
std::string CallerName(CParser* parser) {
  ConstStr255Param name = parser->ScriptName();
  return name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : std::string();
}

// Both numbers 0 or null handles: the command concerns the browser engine itself.
bool IsZero(const ScriptValue& value) {
  if (value.kind == kValueNumber) return value.payload.number == 0;
  if (value.kind == kValueHandle) return value.payload.scriptHandle == 0;
  return false;
}

}  // namespace

// Null brings the defaults back.
void InstallScriptWebViews(MScriptWebViews* webViews) { sInstalled = webViews; }
MScriptWebViews& ScriptWebViews() { return sInstalled ? *sInstalled : sDefaults; }

// Splits a text such as x A='b c' into the word "x" and the parameter "a" with the value "b c".
// The word keeps its case. Broken input gives no error: parsing stops and what was read so far is
// returned.
WebViewCommand ParseWebViewCommand(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  WebViewCommand command;
  std::size_t at = 0;
  const auto blanks = [&] {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  };
  blanks();
  while (at < text.size() && text[at] != ' ' && text[at] != '\t') command.word += text[at++];
  for (;;) {
    blanks();
    const std::size_t equals = text.find('=', at);
    if (equals == std::string::npos || equals + 1 >= text.size()) break;
    std::string name = text.substr(at, equals - at);
    // WebViewSettingsOf looks names up in lower case; values keep their case.
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Whatever character follows "=" closes the value too, so a value may hold blanks, "=" and the
    // other kind of quote.
    const char delimiter = text[equals + 1];
    const std::size_t end = text.find(delimiter, equals + 2);
    // A value that is never closed is dropped with all that follows it.
    if (end == std::string::npos) break;
    // A repeated name keeps its last value, and a value may be empty.
    command.parameters[name] = text.substr(equals + 2, end - equals - 2);
    at = end + 1;
  }
  return command;
}

WebViewSettings WebViewSettingsOf(const WebViewCommand& command) {
  WebViewSettings settings;
  // Three outcomes: true, false, or left unset when the parameter is absent or is neither word
  // exactly, so "True" sets nothing.
  const auto flag = [&](const char* name, std::optional<bool>& into) {
    const auto found = command.parameters.find(name);
    if (found == command.parameters.end()) return;
    if (found->second == "true") into = true;
    else if (found->second == "false") into = false;
  };
  flag("openlinksinexternalbrowser", settings.openLinksExternally);
  flag("wanturlcallback", settings.urlCallback);
  flag("enableinspector", settings.developerTools);
  flag("wantcontextualmenu", settings.contextMenu);
  const auto errors = command.parameters.find("reporterrors");
  // Unlike the flags above, this one is set either way: absent means false.
  settings.reportErrors = errors != command.parameters.end() && errors->second == "true";
  if (const auto agent = command.parameters.find("setuseragent"); agent != command.parameters.end())
    settings.userAgent = agent->second;
  if (const auto observer = command.parameters.find("addobserver"); observer != command.parameters.end())
    settings.observer = observer->second;
  return settings;
}

void IntrinsicLoadURLInWebView(CParser* parser, IntrinsicArgs* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 3)) return;
  CForm* window = nullptr;
  std::int16_t item = 0;
  std::string url;
  // The order matters: window and item are checked before the URL is read, and the first failure
  // skips the rest.
  if (!WebViewArguments(parser, args, window, item) || !TextArgument(parser, args, 2, url)) return;
  ScriptWebViews().Navigate(*window, item, url);
}

void IntrinsicLoadHTMLInWebView(CParser* parser, IntrinsicArgs* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 3)) return;
  CForm* window = nullptr;
  std::int16_t item = 0;
  std::string html;
  if (!WebViewArguments(parser, args, window, item) || !TextArgument(parser, args, 2, html)) return;
  ScriptWebViews().LoadHTML(*window, item, html);
}

void IntrinsicWebViewControl(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 3)) return;
  std::string text;
  // Both must be zero; a single zero goes on to the window lookup and its errors.
  if (IsZero(*(*args)[0]) && IsZero(*(*args)[1])) {
    // The engine itself: there is one engine only, so no other can be chosen or found.
    if (!TextArgument(parser, args, 2, text)) return;
    const WebViewCommand command = ParseWebViewCommand(text);
    if (LowerEquals(command.word, "query")) {
      const auto available = command.parameters.find("available");
      // Any other name, or no "available" at all, leaves the result as it was.
      if (available != command.parameters.end() && available->second == "WebView2") SetNumberResult(result, 0);
    }
    return;
  }
  CForm* window = nullptr;
  std::int16_t item = 0;
  if (!WebViewArguments(parser, args, window, item)) return;
  if (!TextArgument(parser, args, 2, text)) return;
  // Compared with the whole text, case included, and before any parsing; the script comes as an
  // argument of its own, so its quotes and "=" signs need no care.
  if (text == "evaluate") {
    std::string script, handler;
    // The count check above asked for three arguments only; the script is the fourth. The handler
    // is optional and stays empty when not given.
    if (args->Count() < 4) return ReportError(parser, kErrBadArgument);
    if (!TextArgument(parser, args, 3, script)) return;
    if (args->Count() > 4 && !TextArgument(parser, args, 4, handler)) return;
    ScriptWebViews().Evaluate(*window, item, script, CallerName(parser), handler);
    return;
  }
  // The command word plays no part here: only the parameters count, and Configure is called even
  // when none of them is known.
  ScriptWebViews().Configure(*window, item, WebViewSettingsOf(ParseWebViewCommand(text)), CallerName(parser));
}
