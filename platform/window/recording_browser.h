// The headless host's browser (embedded_browser.h): it runs no engine. It notes every
// request in Asked() ("navigate <url>", "html <text>", "script <text>", "agent <text>"),
// and of a file: page or HTML text it reads the title and the links (<a href="...">text</a>)
// so that the layer can draw them as lines and a click on one follows it, as a user would
// follow the link. Scripts answer "null".
#pragma once

#include <string>
#include <vector>

#include "platform/window/embedded_browser.h"

struct PageLink {
  std::string text;
  std::string url;  // as written in the page
};

// The title and links of HTML text.
std::string PageTitle(const std::string& html);
std::vector<PageLink> PageLinks(const std::string& html);
// A link of a page at base made absolute: "#a" and "page.html#a" against a file: or http(s):
// address; an address with a scheme unchanged.
std::string ResolveLink(const std::string& base, const std::string& link);

class CRecordingBrowser : public MEmbeddedBrowser {
 public:
  void Place(const Rect& rect, bool shown) override;
  void Navigate(const std::string& url) override;
  void LoadHTML(const std::string& html, const std::string& baseURL) override;
  void RunScript(const std::string& script, std::function<void(bool, const std::string&)> done) override;
  std::string URL() const override { return mURL; }
  std::string Title() const override { return mTitle; }
  void SetUserAgent(const std::string& agent) override;
  void SetDeveloperTools(bool on) override { mAsked.push_back(on ? "inspector on" : "inspector off"); }
  void SetContextMenu(bool on) override { mAsked.push_back(on ? "context menu on" : "context menu off"); }
  std::vector<std::string> DrawnLines() const override;
  void FollowLine(std::size_t line) override;

  const std::vector<std::string>& Asked() const { return mAsked; }
  bool Shown() const { return mShown; }

 private:
  void Show(const std::string& html);
  std::vector<std::string> mAsked;
  std::string mURL, mTitle;
  std::vector<PageLink> mLinks;
  bool mShown = false;
};
