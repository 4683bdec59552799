/*
 * Stands in for a web engine by finding a title and links in HTML with plain text searches and
 * listing them as lines. Navigate and FollowLine log the request, ask decideNavigation, set mURL
 * and call Show, which refills mTitle and mLinks and then fires changed. LoadHTML goes the same
 * way without asking. Links stay as written until FollowLine resolves them against mURL, so mURL
 * has to be the address of the page shown.
 */
#include "platform/window/recording_browser.h"

#include <fstream>
#include <sstream>


namespace {

std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The text of markup less its tags, its blanks run together.
std::string PlainText(const std::string& markup) {
  std::string text;
  bool inTag = false, blank = false;
  for (char c : markup) {
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag) {
      const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
      // A blank is only remembered here and written before the next visible character, so leading
      // and trailing blanks vanish: "The\n  Title" gives "The Title".
      if (space) blank = !text.empty();
      else {
        if (blank) text += ' ';
        blank = false;
        text += c;
      }
    }
  }
  return text;
}

std::string FileText(const std::string& url) {
  std::string path = url.substr(std::string("file://").size());
  path = path.substr(0, path.find_first_of("#?"));
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string PageTitle(const std::string& html) {
  // Lowering ASCII letters keeps every byte in its place, so offsets found in lower also index
  // html.
  const std::string lower = LowerCase(html);
  const std::size_t open = lower.find("<title");
  const std::size_t text = open == std::string::npos ? open : lower.find('>', open);
  const std::size_t close = text == std::string::npos ? text : lower.find("</title>", text);
  return close == std::string::npos ? std::string() : PlainText(html.substr(text + 1, close - text - 1));
}

std::vector<PageLink> PageLinks(const std::string& html) {
  const std::string lower = LowerCase(html);
  std::vector<PageLink> links;
  for (std::size_t at = lower.find("<a "); at != std::string::npos; at = lower.find("<a ", at + 1)) {
    const std::size_t end = lower.find('>', at);
    const std::size_t href = lower.find("href=\"", at);
    const std::size_t close = end == std::string::npos ? end : lower.find("</a>", end);
    // No later anchor can be closed either, so the search ends.
    if (close == std::string::npos) break;
    // An href past the end of this tag belongs to a later one.
    if (href == std::string::npos || href > end) continue;
    const std::size_t quote = lower.find('"', href + 6);
    if (quote == std::string::npos || quote > end) continue;
    links.push_back({PlainText(html.substr(end + 1, close - end - 1)), html.substr(href + 6, quote - href - 6)});
  }
  return links;
}

std::string ResolveLink(const std::string& base, const std::string& link) {
  if (link.find("://") != std::string::npos || link.rfind("mailto:", 0) == 0 || link.rfind("about:", 0) == 0)
    return link;
  const std::string page = base.substr(0, base.find('#'));
  if (!link.empty() && link[0] == '#') return page + link;
  if (!link.empty() && link[0] == '/') {
    const std::size_t scheme = page.find("://");
    // With "https" the :// is at 5, so the search starts at 8 and finds the slash after the host,
    // not one of the scheme's own.
    const std::size_t root = scheme == std::string::npos ? 0 : page.find('/', scheme + 3);
    return (root == std::string::npos ? page : page.substr(0, root)) + link;
  }
  const std::size_t slash = page.rfind('/');
  return (slash == std::string::npos ? std::string() : page.substr(0, slash + 1)) + link;
}

void CRecordingBrowser::Place(const Rect&, bool shown) { mShown = shown; }

void CRecordingBrowser::Navigate(const std::string& url) {
  mAsked.push_back("navigate " + url);
  // A refusal leaves address, title and links as they were, though the request is already logged.
  if (decideNavigation && !decideNavigation(url, false)) return;
  mURL = url;
  if (url.rfind("file://", 0) == 0) Show(FileText(url));
  else Show({});
}

void CRecordingBrowser::LoadHTML(const std::string& html, const std::string& baseURL) {
  mAsked.push_back("html " + html);
  mURL = baseURL.empty() ? "about:blank" : baseURL;
  Show(html);
}

void CRecordingBrowser::RunScript(const std::string& script, std::function<void(bool, const std::string&)> done) {
  mAsked.push_back("script " + script);
  if (done) done(true, "null");
}

void CRecordingBrowser::SetUserAgent(const std::string& agent) { mAsked.push_back("agent " + agent); }

std::vector<std::string> CRecordingBrowser::DrawnLines() const {
  std::vector<std::string> lines = {mTitle.empty() ? mURL : mTitle};
  for (const PageLink& link : mLinks) lines.push_back(link.text);
  return lines;
}

void CRecordingBrowser::FollowLine(std::size_t line) {
  if (line == 0 || line > mLinks.size()) return;
  const std::string url = ResolveLink(mURL, mLinks[line - 1].url);
  // Not passed on to Navigate, which would log a second request and tell decideNavigation that no
  // user asked.
  mAsked.push_back("follow " + url);
  if (decideNavigation && !decideNavigation(url, true)) return;
  mURL = url;
  if (url.rfind("file://", 0) == 0) Show(FileText(url));
  else Show({});
}

void CRecordingBrowser::Show(const std::string& html) {
  mTitle = PageTitle(html);
  mLinks = PageLinks(html);
  // Called last, so that a listener reads the new address, title and links.
  if (changed) changed();
}
