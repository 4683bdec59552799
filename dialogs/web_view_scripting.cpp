/*
 * Passes script requests to the web view at a window's item and carries the view's answers back
 * into scripts. Each request finds its view through WebViewOf and does nothing when the item is
 * not a web view. Answers come through callbacks that hold the script's name, not a pointer, and
 * CallBack looks that name up anew for each one.
 */
#include "dialogs/web_view_scripting.h"

#include <vector>

#include "controls/web_view.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/script_value.h"
#include "ui/framework/form.h"

namespace {

// The cast of a null pane is null too, so callers need one test for a missing pane and for a pane
// of another kind.
CWebView* WebViewOf(CForm& window, std::int16_t item) { return dynamic_cast<CWebView*>(window.GetPane(item, -1)); }

// Calls handler of the loaded script of that name with the texts; false when either is gone.
bool CallBack(const std::string& scriptName, const std::string& handler, const std::vector<std::string>& texts) {
  // A Str255 holds a length byte and up to 255 bytes of text, hence the limit.
  Str255 name, handlerName;
  CToPStr(scriptName.c_str(), name, 255);
  CToPStr(handler.c_str(), handlerName, 255);
  CNativeScript* script = FindLoadedScriptInChain(HeadHost(), name);
  if (!script) {
    LogMessage("[ERROR] web view callback for unloaded script %s", scriptName.c_str());
    return false;
  }
  std::vector<ScriptValue> arguments(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) arguments[i].SetText(texts[i]);
  ScriptValue result;
  // The handler's result is dropped: returning true says the script was found, not what its
  // handler did.
  script->CallHandlerForResult(result, handlerName, arguments);
  result.Clear();
  for (ScriptValue& argument : arguments) argument.Clear();
  return true;
}

}  // namespace

bool CWebViewScripting::IsWebView(CForm& window, std::int16_t item) { return WebViewOf(window, item) != nullptr; }

void CWebViewScripting::Navigate(CForm& window, std::int16_t item, const std::string& url) {
  if (CWebView* view = WebViewOf(window, item)) view->Navigate(url);
}

void CWebViewScripting::LoadHTML(CForm& window, std::int16_t item, const std::string& html) {
  if (CWebView* view = WebViewOf(window, item)) view->LoadHTMLString(html);
}

void CWebViewScripting::Evaluate(CForm& window, std::int16_t item, const std::string& script,
                                 const std::string& scriptName, const std::string& handler) {
  CWebView* view = WebViewOf(window, item);
  if (!view) return;
  // With an empty handler the result is discarded, but a failed run is still logged. The names are
  // captured by copy, so the callback does not rely on the caller's strings.
  view->ExecuteScript(script, [scriptName, handler](bool ran, const std::string& json) {
    if (!ran) LogMessage("[ERROR] ExecuteScript failed");
    else if (!handler.empty()) CallBack(scriptName, handler, {json});
  });
}

void CWebViewScripting::Configure(CForm& window, std::int16_t item, const WebViewSettings& settings,
                                  const std::string& scriptName) {
  CWebView* view = WebViewOf(window, item);
  if (!view) return;
  // Unset options and an empty user agent or observer leave what the view already has;
  // reportErrors and onURLChange are replaced on every call.
  if (settings.openLinksExternally) view->openLinksExternally = *settings.openLinksExternally;
  if (settings.urlCallback) view->urlCallback = *settings.urlCallback;
  if (settings.developerTools) view->developerTools = *settings.developerTools;
  if (settings.contextMenu) view->contextMenu = *settings.contextMenu;
  view->reportErrors = settings.reportErrors;
  if (!settings.userAgent.empty()) view->userAgent = settings.userAgent;
  if (!settings.observer.empty()) {
    const std::string observer = settings.observer;
    view->onMessage = [scriptName, observer, view](const std::string& text) {
      if (!CallBack(scriptName, observer, {text})) view->onMessage = nullptr;
    };
  }
  // URL changes go to the script's URLCallback handler with the item's name and the URL.
  const std::string itemName = view->name;
  view->onURLChange = [scriptName, itemName](const std::string& url) { CallBack(scriptName, "URLCallback", {itemName, url}); };
  // Comes last, after the fields above have their new values.
  view->ApplySettings();
}
