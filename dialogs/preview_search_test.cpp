// Find in preview over real spool pages: letter case is ignored, one hit per text element,
// text split over two elements is not found, stepping wraps at both ends, and a damaged page
// keeps what was found before the damage.
#include "dialogs/preview_search.h"

#include <gtest/gtest.h>

#include "output/spool_reader.h"
#include "previewwin/preview_test_spool.h"

namespace {

std::string Page(const std::string& body) {
  return "<document><page pageNum=\"1\">" + body + "</page></document>";
}

std::vector<SearchHit> Find(const std::string& pattern, const std::vector<std::string>& pages) {
  CSearchContext search;
  search.FindAll(pattern, std::int32_t(pages.size()), [&](std::int32_t page) { return pages[std::size_t(page - 1)]; });
  return search.Hits();
}

}  // namespace

TEST(PreviewSearchTest, FindsEachTextElementOnceWithoutRegardToCase) {
  const std::vector<std::string> pages = {TestSpoolText(1), Page("<text t=\"5\">invoice INVOICE</text><text t=\"9\">none</text>"),
                                          Page("<wrapped_text t=\"7\">An Invoice</wrapped_text>")};
  const std::vector<SearchHit> hits = Find("InVoIcE", pages);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].page, 1);
  EXPECT_EQ(hits[0].element, 0);
  EXPECT_EQ(hits[0].top, 20);
  EXPECT_EQ(hits[1].page, 2) << "the element holding the pattern twice gives one hit";
  EXPECT_EQ(hits[2].page, 3);
  EXPECT_EQ(hits[2].top, 7);
  EXPECT_TRUE(Find("Invo ice", pages).empty());
  EXPECT_TRUE(Find("AB", {Page("<text>A</text><text>B</text>")}).empty()) << "text split over two elements";
  EXPECT_TRUE(Find("", pages).empty());
  // Elements outside a page, and a page damaged after a hit.
  EXPECT_TRUE(Find("x", {"<document><text>x</text></document>"}).empty());
  EXPECT_EQ(Find("due", {"<document><page><text>due</text><text>due</broken>"}).size(), 1u);
  // A top past what a page can reach is held at the spool's bound; one that is no number is 0.
  const std::vector<SearchHit> far = Find("x", {Page("<text t=\"7.4e118\">x</text><text t=\"nan\">x</text>")});
  ASSERT_EQ(far.size(), 2u);
  EXPECT_EQ(far[0].top, SpoolCoordinate(7.4e118));
  EXPECT_GT(far[0].top, 0);
  EXPECT_EQ(far[1].top, 0);
}

TEST(PreviewSearchTest, SteppingWrapsAndMarksTheCurrentHit) {
  CSearchContext search;
  const std::string page = Page("<text>a</text><text>b</text><text>ab</text>");
  search.FindAll("a", 1, [&](std::int32_t) { return page; });
  ASSERT_EQ(search.Hits().size(), 2u);
  EXPECT_EQ(search.IsHit(1, 0), 2);
  EXPECT_EQ(search.IsHit(1, 1), 0);
  EXPECT_EQ(search.IsHit(1, 2), 1);
  search.Step(true);
  EXPECT_EQ(search.Current(), 1u) << "before the first is the last";
  search.Step(false);
  EXPECT_EQ(search.Current(), 0u) << "after the last is the first";
  search.Clear();
  EXPECT_EQ(search.IsHit(1, 0), 0);
}

TEST(PreviewSearchTest, TheFinderMatchesTheSkipTableSearch) {
  const CaseInsensitiveFinder finder("abcab");
  EXPECT_EQ(finder.Find("xxABCABxx"), 2u);
  EXPECT_EQ(finder.Find("abcaabcab"), 4u);
  EXPECT_EQ(finder.Find("abca"), std::string::npos);
  EXPECT_EQ(CaseInsensitiveFinder("é").Find("café"), 3u) << "bytes beyond ASCII compare as they are";
}
