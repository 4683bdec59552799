// Report links: how a link text is read (URL, command, drill-down, malformed) and what a
// click on a link or a record set asks the application to do, with and without a document
// and while a modal level is up.
#include "dialogs/preview_links.h"

#include <gtest/gtest.h>

#include "output/spool_reader.h"

namespace {

// Logs the actions as strings in call order, so a test can compare the whole sequence and notice
// an extra call as well as a missing one. The two state queries are not logged.
class CRecordingActions : public ReportLinkActions {
 public:
  bool DocumentOpen() override { return documentOpen; }
  bool ModalLevelActive() override { return modal; }
  void RunLinkCommand(const LinkCommandParts& command) override {
    // The bars keep empty parts visible: "uman" without arguments is logged as "uman||".
    ran.push_back(command.code + "|" + command.argumentOne + "|" + command.argumentTwo);
  }
  void RunAppCommand(std::int32_t command) override { ran.push_back("command " + std::to_string(command)); }
  void OpenRecord(CSelection*) override { ran.push_back("open record"); }
  // Always finds nothing, which sends drill-downs down the null branch of FollowReportLink.
  // Clearing remaining matters, since leftover text would suppress the alert.
  CSelection* Select(const std::string& specifier, std::string& remaining) override {
    ran.push_back("select " + specifier);
    remaining.clear();
    return nullptr;
  }
  CSelection* RecordSet(std::int16_t table, const std::string& records) override {
    ran.push_back("set " + std::to_string(table) + " " + records);
    // Null makes FollowHotRect stop after asking for the set, so these tests check the request and
    // not what would open.
    return nullptr;
  }
  void Alert(const std::string& text) override { ran.push_back("alert " + text); }

  bool documentOpen = true, modal = false;
  std::vector<std::string> ran;
};

class PreviewLinksTest : public testing::Test {
 protected:
  void SetUp() override { InstallReportLinkActions(&actions); }
  // The fixture owns the actions, so they are uninstalled before it is destroyed and the global
  // pointer is not left dangling.
  void TearDown() override { InstallReportLinkActions(nullptr); }
  CRecordingActions actions;
};

}  // namespace

TEST(PreviewLinkRouteTest, LinkTextsAreReadAsTheirKind) {
  struct Case {
    std::string link;
    ReportLinkRoute::Kind kind;
    std::string code, one, two, selection, remaining;
  } cases[] = {
      {"HTTP://example.com/a~b", ReportLinkRoute::kURL, "oURL", "HTTP://example.com/a~b", "", "", ""},
      {"callto:123", ReportLinkRoute::kURL, "oURL", "callto:123", "", "", ""},
      {"httpx://example.com", ReportLinkRoute::kCommand, "http", "", "", "", ""},
      {"[]vwtr", ReportLinkRoute::kCommand, "vwtr", "", "", "", ""},
      {"form:a~b", ReportLinkRoute::kCommand, "form", "a~b", "", "", ""},
      {"liac:a~b", ReportLinkRoute::kCommand, "liac", "a", "b", "", ""},
      {"\"shel:Manual.pdf\"", ReportLinkRoute::kCommand, "shel", "Manual.pdf", "", "", ""},
      {"[Transaction.Type:SI]vwtr", ReportLinkRoute::kDrillDown, "vwtr", "", "", "[Transaction.Type:SI]", ""},
      {"[Name.Code:A]me@x.com", ReportLinkRoute::kDrillDown, "", "", "", "[Name.Code:A]", "me@x.com"},
      {"[]", ReportLinkRoute::kMalformed, "", "", "", "", ""},
      {"", ReportLinkRoute::kNothing, "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    // A null coach leaves argument two as the link itself gave it.
    const ReportLinkRoute route = RouteReportLink(c.link, nullptr);
    EXPECT_EQ(route.kind, c.kind) << c.link;
    EXPECT_EQ(route.command.code, c.code) << c.link;
    EXPECT_EQ(route.command.argumentOne, c.one) << c.link;
    EXPECT_EQ(route.command.argumentTwo, c.two) << c.link;
    EXPECT_EQ(route.selection, c.selection) << c.link;
    EXPECT_EQ(route.remaining, c.remaining) << c.link;
  }
  // A coach text replaces argument two, also when empty; a drill-down keeps its own.
  const std::string coach = "Click here", none;
  EXPECT_EQ(RouteReportLink("liac:a~b", &coach).command.argumentTwo, "Click here");
  // The pointer is what counts: an empty string still replaces the "b".
  EXPECT_EQ(RouteReportLink("liac:a~b", &none).command.argumentTwo, "");
  EXPECT_EQ(RouteReportLink("[Name.Code:A]liac:x~y", &coach).command.argumentTwo, "y");
  // An argument cut at "~" inside a UTF-8 sequence loses the partial character.
  EXPECT_EQ(SplitLinkCommand("liac:ab\xC3~t").argumentOne, "ab");
}

TEST_F(PreviewLinksTest, CommandsNeedADocumentExceptTheFewThatDoNot) {
  actions.documentOpen = false;
  FollowReportLink("uman", nullptr);
  FollowReportLink("vwtr", nullptr);
  FollowReportLink("[Transaction.Type:SI]vwtr", nullptr);
  // The drill-down is refused before Select is called, so it leaves no "select" entry either.
  EXPECT_EQ(actions.ran, (std::vector<std::string>{"uman||"}));
  actions.documentOpen = true;
  actions.ran.clear();
  FollowReportLink("[]", nullptr);
  FollowReportLink("[Transaction.Type:SI]", nullptr);
  FollowReportLink("https://example.com", nullptr);
  // Three links give four entries: the bare drill-down is evaluated first and alerts only after
  // finding nothing.
  EXPECT_EQ(actions.ran, (std::vector<std::string>{"alert Sorry, the link is not specified properly", "select [Transaction.Type:SI]",
                                                   "alert Sorry, the link is not specified properly",
                                                   "oURL|https://example.com|"}));
}

TEST_F(PreviewLinksTest, LinkRectanglesFollowTheirTextOrRecordSet) {
  CHotRect link;
  link.target = "liac:Assets";
  link.clickCoach = "Accounts";
  // The rectangle's table is left at its default, so this relies on that being -1. The coach
  // "Accounts" arrives as argument two.
  FollowHotRect(link, false);
  CHotRect set;
  set.table = 5;
  set.records = "4,9";
  FollowHotRect(set, false);
  EXPECT_EQ(actions.ran, (std::vector<std::string>{"liac|Assets|Accounts", "set 5 4,9"}));
  // While a modal level is up a link does nothing; without a document neither does a set.
  actions.ran.clear();
  actions.modal = true;
  FollowHotRect(link, false);
  // The modal level is lifted first, so that only the closed document can stop the set. Table 5 is
  // one of the two that a modal level would let through anyway.
  actions.modal = false;
  actions.documentOpen = false;
  FollowHotRect(set, false);
  EXPECT_TRUE(actions.ran.empty());
}
