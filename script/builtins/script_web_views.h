// What the web view built-ins of scripts (LoadURLInWebView, LoadHTMLInWebView,
// WebViewControl) ask of the web view items of open windows, and the command texts of
// WebViewControl. The window framework installs the program's answers at start-up; the
// defaults know no web view, so every item is "not a web view" (516). Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class CForm;

// The settings a command text changes; an unset flag stays as it was.
struct WebViewSettings {
  std::optional<bool> openLinksExternally, urlCallback, developerTools, contextMenu;
  bool reportErrors = false;  // set by the exact value "true" only, cleared otherwise
  std::string userAgent;      // "" leaves the agent
  std::string observer;       // "" adds none
};

// A command text: a command word, then name=<d>value<d> pairs separated by blanks, <d> any
// delimiter character chosen per value; a trailing carriage return or line feed is dropped.
// Names are lower-cased (matched ignoring ASCII case).
struct WebViewCommand {
  std::string word;
  std::map<std::string, std::string> parameters;
};
WebViewCommand ParseWebViewCommand(std::string text);
// The settings a command's parameters name.
WebViewSettings WebViewSettingsOf(const WebViewCommand& command);

class MScriptWebViews {
 public:
  virtual ~MScriptWebViews() = default;
  // Whether the window's item is a web view.
  virtual bool IsWebView(CForm&, std::int16_t) { return false; }
  virtual void Navigate(CForm&, std::int16_t, const std::string&) {}
  virtual void LoadHTML(CForm&, std::int16_t, const std::string&) {}
  // Runs script in the page; its result (JSON text) goes to the handler named handler of
  // the loaded script scriptName ("" none).
  virtual void Evaluate(CForm&, std::int16_t, const std::string& /*script*/, const std::string& /*scriptName*/,
                        const std::string& /*handler*/) {}
  // Applies the settings; messages the page posts go to the observer handler of scriptName.
  virtual void Configure(CForm&, std::int16_t, const WebViewSettings&, const std::string& /*scriptName*/) {}
};

void InstallScriptWebViews(MScriptWebViews* webViews);  // null: the defaults
MScriptWebViews& ScriptWebViews();
