// Link commands: the text form split as the table of cases says, and every code of the link
// table run on the sample with the program's application object answering, the lists
// selecting the tab a code names and a document's links kept to navigation.
#include "app/link_commands.h"

#include <gtest/gtest.h>

#include "app/command_dispatch.h"
#include "app/data/link_commands_table.h"
#include "app/sample_app_test_fixture.h"
#include "documents/global.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/tsv_table.h"

using app_data::kLinkCommandsTable;

namespace {

// The reverse of the packing in ParseLinkCommand, high byte first. The result has four characters
// even when some are zero, which is why the short case "ab" is compared with a string of explicit
// length 4.
std::string CodeText(FourCharCode code) {
  return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

TEST(LinkCommandTest, TheTextSplitsIntoCodeParameterAndTip) {
  const struct {
    std::string text, code, parameter, tip;
  } cases[] = {
      {"lici", "lici", "", ""},
      {"\"lici", "lici", "", ""},
      {"lici~Purchase invoices", "lici", "", "Purchase invoices"},
      {"repo:name=Aged~tip", "repo", "name=Aged", "tip"},
      {"shel:Brantovale Manual.pdf~x", "shel", "Brantovale Manual.pdf~x", ""},
      {"revl:/tmp/a~b~c", "revl", "/tmp/a~b~c", ""},
      {"pren:", "pren", "", ""},
      {"pren:P/Sales~tip", "pren", "P/Sales", "tip"},
      // A parameter cut at "~" in the middle of a character loses the broken character.
      {std::string("page:ab\xC3~t"), "page", "ab", "t"},
      {std::string("page:ab\xE2\x82~t"), "page", "ab", "t"},
      {std::string("page:ab\xC3\xA9~t"), "page", "ab\xC3\xA9", "t"},
      {"ab", std::string("ab\0\0", 4), "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FourCharCode code = 0;
    // Starting from "stale" shows that missing pieces are overwritten with empty text, not merely
    // left alone.
    std::string parameter = "stale", tip = "stale";
    ParseLinkCommand(c.text, code, &parameter, &tip);
    EXPECT_EQ(CodeText(code), c.code);
    EXPECT_EQ(parameter, c.parameter);
    EXPECT_EQ(tip, c.tip);
  }
}

// Runs links as the program does, on the sample document, and keeps the outcome for the checks.
class LinkRunTest : public SampleAppTest {
 protected:
  LinkOutcome Run(const std::string& text, ELinkOrigin origin = ELinkOrigin::kProgram) {
    FourCharCode code = 0;
    std::string parameter, tip;
    ParseLinkCommand(text, code, &parameter, &tip);
    LinkOutcome outcome = RunLinkCommand(code, parameter, tip, origin);
    // Lets pending work finish, so that the tests look at windows and alerts in their settled
    // state.
    ws.RunUntilIdle();
    return outcome;
  }
};

TEST_F(LinkRunTest, EveryCodeReachesItsAction) {
  const TsvTable& t = kLinkCommandsTable;
  for (std::size_t r = 0; r < t.rows; ++r) {
    const std::string code = t.Cell(r, t.Column("code"));
    const std::string kind = t.Cell(r, t.Column("kind"));
    // The backup and the sample replace what this test works on; they have tests of their own.
    if (code == "back" || code == "samp") continue;
    SCOPED_TRACE(code + " " + kind);
    // Clears what the previous code left in the port, so each row starts fresh.
    TheHeadlessUIPort().Reset();
    // The bare code is run, so every action here sees an empty parameter and no tip.
    const LinkOutcome outcome = Run(code);
    EXPECT_TRUE(outcome.known);
    EXPECT_FALSE(outcome.refused);
    const std::int32_t command = std::atoi(t.Cell(r, t.Column("command")));
    if (kind == "menu" || kind == "list") {
      // Either result is right, since the menus decide whether the command runs in the sample's
      // present state.
      EXPECT_TRUE(outcome.command == command || outcome.disabled);
    } else if (kind == "direct" || kind == "new") {
      EXPECT_EQ(outcome.command, command);
    }
    const std::int32_t tab = std::atoi(t.Cell(r, t.Column("shown")));
    // A "new" code closes a list it opened itself, so the tab can only be checked when the list is
    // still there. Special codes are checked no further than being known and not refused.
    if ((kind == "list" || kind == "new") && tab != 0 && OpenedListWindow(command)) {
      EXPECT_EQ(outcome.tab, tab);
      EXPECT_EQ(OpenedListWindow(command)->currentTabCommand, tab);
    }
  }
}

TEST_F(LinkRunTest, ATipShowsBeforeTheListOpensOnItsTab) {
  const LinkOutcome outcome = Run("\"licu~Your customers");
  EXPECT_EQ(outcome.tipShown, "Your customers");
  EXPECT_EQ(outcome.command, 12514);
  ASSERT_NE(OpenedListWindow(12514), nullptr);
  EXPECT_EQ(OpenedListWindow(12514)->currentTabCommand, 125202) << "the Customers row";
}

TEST_F(LinkRunTest, TheAccountsLinkChoosesAViewByItsTitle) {
  EXPECT_EQ(Run("liac:Bank Accounts").tab, 125308);
  EXPECT_EQ(OpenedListWindow(12503)->currentTabCommand, 125308);
  // Neither a parameter starting with "[" nor an unknown title selects anything, so the view
  // chosen by the first link must still be current at the end.
  EXPECT_EQ(Run("liac:[no view]").tab, 0);
  EXPECT_EQ(Run("liac:Nothing of that name").tab, 0);
  EXPECT_EQ(OpenedListWindow(12503)->currentTabCommand, 125308);
}

TEST_F(LinkRunTest, ANewRecordCodeLeavesAClosedListClosed) {
  // The list has to be closed beforehand, otherwise NewRecordInList would rightly leave it open
  // and the last check would mean nothing.
  ASSERT_EQ(OpenedListWindow(12514), nullptr);
  const LinkOutcome outcome = Run("necu");
  EXPECT_TRUE(outcome.newRecord);
  EXPECT_EQ(OpenedListWindow(12514), nullptr);
}

TEST_F(LinkRunTest, ConnectOnlyWithoutADocumentAndCurrenciesOnlyWithMultiCurrency) {
  EXPECT_EQ(Run("conn").command, 0) << "a document is open";
  // With the setting off, "curr" shows its tip instead of running the command, so the command
  // stays 0.
  gGlobal->SetBoolean(kBooleanMultiCurrencyEnabled, false);
  const LinkOutcome currencies = Run("curr");
  EXPECT_EQ(currencies.command, 0);
  EXPECT_EQ(currencies.tipShown, "Multi-currency is not enabled in the Preferences#");
}

TEST_F(LinkRunTest, ADocumentsLinkOnlyNavigates) {
  // None of these codes is marked safe in the table. Refusal happens before the parameter is used,
  // so the paths and expressions here are never acted on.
  for (const char* text : {"exec:Beep()", "runs:Evil", "runu:Evil", "repo:name=x", "prep:x", "form:x",
                           "revl:/etc/passwd", "samp:x", "scpt:a:1", "plug:x", "vhbi", "prvw:/tmp/x"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(Run(text, ELinkOrigin::kDocument).refused);
  }
  EXPECT_FALSE(Run("lici", ELinkOrigin::kDocument).refused);
  EXPECT_EQ(OpenedListWindow(2007)->currentTabCommand, 5902) << "the Purchase Invoices row";
}

TEST_F(LinkRunTest, AManualNameCannotLeaveTheManualFolder) {
  // "a/b.pdf" stays below the folder but is refused too, because any separator disqualifies a
  // name.
  for (const char* text : {"shel:../../etc/passwd", "tuto:/etc/passwd", "shel:a/b.pdf"}) {
    SCOPED_TRACE(text);
    TheHeadlessUIPort().Reset();
    EXPECT_TRUE(Run(text).opened.empty());
    // A refused name is logged without an alert. The well-formed but absent name below takes the
    // other path and raises exactly one.
    EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
  }
  TheHeadlessUIPort().Reset();
  EXPECT_TRUE(Run("shel:No Such Manual.pdf").opened.empty());
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "Manual not installed");
}

}  // namespace
