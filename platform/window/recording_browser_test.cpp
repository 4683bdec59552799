/*
 * Checks link resolution on its own, then loads real files from a temporary folder into the
 * browser and follows their links. The decideNavigation callback both records each question and
 * refuses one scheme, so the test sees who asked as well as what a refusal leaves in place.
 */
#include "platform/window/recording_browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>


namespace {

TEST(RecordingBrowser, ResolvesLinksAgainstThePage) {
  const struct {
    const char* base;
    const char* link;
    const char* resolved;
  } cases[] = {
      {"file:///m/index.html", "banking.html", "file:///m/banking.html"},
      {"file:///m/index.html#top", "gst.html#rates", "file:///m/gst.html#rates"},
      {"file:///m/gst.html#top", "#rates", "file:///m/gst.html#rates"},
      {"https://host/a/b.html", "/c.html", "https://host/c.html"},
      {"file:///m/index.html", "https://example.com/x", "https://example.com/x"},
      {"file:///m/index.html", "brantovale://auth/x/y", "brantovale://auth/x/y"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveLink(c.base, c.link), c.resolved) << c.base << " " << c.link;
}

TEST(RecordingBrowser, ReadsTitleAndLinksOfAPageAndFollowsThemAsAUserWould) {
  // The mixed-case title tag, the line break inside it and the nested bold tag exercise the case
  // folding and blank handling; the anchor without an href must be skipped, not given the href of
  // the next one.
  const std::string html =
      "<html><head><TITLE>The\n  Title</TITLE></head><body><a class=\"x\" href=\"next.html\">Next <b>page</b></a>"
      "<a name=\"anchor\">not a link</a><a href=\"brantovale://auth/d/t\">Sign in</a></body></html>";
  EXPECT_EQ(PageTitle(html), "The Title");
  const std::vector<PageLink> links = PageLinks(html);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].text, "Next page");
  EXPECT_EQ(links[0].url, "next.html");

  const std::string folder = (std::filesystem::path(testing::TempDir()) / "recording_browser").string();
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // Navigate reads it.
  std::ofstream(folder + "/index.html") << html;
  std::ofstream(folder + "/next.html") << "<title>Second</title>";
  CRecordingBrowser browser;
  std::vector<std::pair<std::string, bool>> asked;
  browser.decideNavigation = [&](const std::string& url, bool user) {
    asked.emplace_back(url, user);
    return url.rfind("brantovale:", 0) != 0;
  };
  browser.Navigate("file://" + folder + "/index.html");
  EXPECT_EQ(browser.DrawnLines(), (std::vector<std::string>{"The Title", "Next page", "Sign in"}));
  browser.FollowLine(2);  // refused by the program: the page stays
  EXPECT_EQ(browser.Title(), "The Title");
  // "next.html" resolves only because the refused link left the address at index.html.
  browser.FollowLine(1);
  EXPECT_EQ(browser.Title(), "Second");
  EXPECT_EQ(browser.URL(), "file://" + folder + "/next.html");
  // One question for Navigate and one for each followed link, the refused one included.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_FALSE(asked[0].second) << "the program's own navigation";
  EXPECT_TRUE(asked[1].second && asked[2].second) << "links the user follows";
}

}  // namespace
