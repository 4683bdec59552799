// Web view items of FORM windows (item kind 14) and the web views of the program's own
// windows (the manual, the Navigator's pages, the update notes): the embedded browser the
// display gives (embedded_browser.h), laid over the pane's rectangle and following it as
// it moves, shows and hides, and giving way while a window in front overlaps it. On the headless host the stand-in's page title and links are
// drawn in the pane, and a click on a link follows it. Links the user follows open in the
// desktop's browser while openLinksExternally is on; "brantovale:" links go to the
// program's own link handling and never reach the engine. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/window/embedded_browser.h"
#include "ui/framework/pane.h"

class CForm;
struct FormItemSpec;

class CWebView : public CPane {
 public:
  std::string address;  // the address asked for, or "" for a page of HTML
  std::string html;
  bool openLinksExternally = true;
  bool urlCallback = false;     // URL changes reach onURLChange
  bool contextMenu = false;     // the page's own context menu
  bool reportErrors = false;
  bool developerTools = false;
  std::string userAgent;
  // Messages the page posts; the address after each change while urlCallback is on.
  std::function<void(const std::string&)> onMessage;
  std::function<void(const std::string&)> onURLChange;

  ~CWebView() override;
  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec);
  void Navigate(const std::string& url);
  void LoadHTMLString(const std::string& text);
  // The page's address and title as the engine has them (the address asked for, and "",
  // without an engine).
  std::string GetURL() const;
  std::string Title() const;
  // Runs JavaScript in the page; done gets whether it ran and its JSON result.
  void ExecuteScript(const std::string& script, std::function<void(bool, const std::string&)> done);
  // The settings above given to the engine (after a script changed them).
  void ApplySettings();
  MEmbeddedBrowser* Engine();
  // Shows the engine over the pane, or hides it (a window in front covers the pane).
  void PlaceEngine() { Place(); }

  void Draw(const Rect& r) override;
  void Show() override;
  void Hide() override;
  // The window's activation: the engine shows again, or gives way to a window in front.
  void EnableAll() override;
  void DisableAll() override;
  void Dispose() override;
  void ChangeSize(const Rect& delta, bool redraw) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  std::string ValueText() override { return GetURL(); }

 private:
  bool DecideNavigation(const std::string& url, bool user);
  void Place();
  // Whether a shown window in front of the pane's own overlaps the screen rectangle (the
  // engine lies over its window's drawing and would hide that window).
  bool Covered(const Rect& screen) const;
  void Load();

  std::unique_ptr<MEmbeddedBrowser> mEngine;
  std::string mLoadedAddress, mLoadedHTML;  // what the engine was given
  std::string mLastURL;
};

// Where "brantovale:" links of pages go (the application's link handling); installed by
// the composition root. Without one they are dropped.
void SetWebViewLinkHandler(std::function<void(const std::string&)> handler);

// Line height of the headless stand-in's drawn page.
constexpr int kWebViewLineHeight = 18;
