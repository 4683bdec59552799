// The program's answers to the web view built-ins of scripts (script_web_views.h): the web
// view items (CWebView) of open windows, their pages, scripts and settings. The results of
// page scripts and the messages pages post reach the named handler of the script that
// asked, found again by its name when the answer comes (the script may have been unloaded
// by then: the answer is logged and dropped). Main thread.
#pragma once

#include "script/builtins/script_web_views.h"

class CWebViewScripting : public MScriptWebViews {
 public:
  bool IsWebView(CForm& window, std::int16_t item) override;
  void Navigate(CForm& window, std::int16_t item, const std::string& url) override;
  void LoadHTML(CForm& window, std::int16_t item, const std::string& html) override;
  void Evaluate(CForm& window, std::int16_t item, const std::string& script, const std::string& scriptName,
                const std::string& handler) override;
  void Configure(CForm& window, std::int16_t item, const WebViewSettings& settings,
                 const std::string& scriptName) override;
};
