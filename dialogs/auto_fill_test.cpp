// The auto-fill filter by security level and the expression field check: texts beginning
// "=" or "[" pass unparsed, unknown identifiers are errors or warnings the user may accept,
// a syntax error selects its token and keeps the user in the field. The auto-fill dropdown
// of a code field follows what is typed: accounts, or account-department combinations once
// a "-" follows the account, and a fresh dropdown for a text ending in "@".
#include "dialogs/auto_fill.h"

#include <gtest/gtest.h>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "records/schema_tables.h"
#include "ui/framework/auto_complete.h"
#include "lists/code_field_test_fixture.h"
#include "platform/ui_port.h"

TEST(AutoFillTest, TheFilterHasAStarForEachLevelBelowFive) {
  const struct {
    std::int16_t level;
    const char* filter;
  } cases[] = {{3, "s=**"}, {5, "s="}, {0, "s=*****"}, {kNoLoginSecurityLevel, "s="}};
  for (const auto& c : cases) {
    SetCurrentSecurityLevel(c.level);
    EXPECT_EQ(SecurityLevelFilterText(), c.filter) << c.level;
  }
  ResetPrivilegeState();
}

namespace {

using ExpressionFieldTest = list_test::CodeFieldTest;

}  // namespace

TEST_F(ExpressionFieldTest, UnknownNamesAndSyntaxErrorsAreReported) {
  const IdentifierSource warnings{{"Amount"}, false};
  for (const char* unparsed : {"=nosuch +", "[nosuch"}) {
    field->SetText(unparsed);
    EXPECT_TRUE(CheckExpressionField(*field, nullptr, warnings)) << unparsed;
  }
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());

  field->SetText("Amount * 2");
  EXPECT_TRUE(CheckExpressionField(*field, nullptr, warnings)) << "the caller's identifier is known";

  field->SetText("Amount * Zorbit");
  TheHeadlessUIPort().QueueAnswer(2);  // OK
  EXPECT_TRUE(CheckExpressionField(*field, nullptr, warnings));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "Warning: The following identifiers were not recognised:");
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].detail, "Zorbit");
  TheHeadlessUIPort().QueueAnswer(1);  // Edit
  EXPECT_FALSE(CheckExpressionField(*field, nullptr, warnings));
  EXPECT_FALSE(CheckExpressionField(*field, nullptr, IdentifierSource{{"Amount"}, true})) << "as an error";

  for (const char* text : {"NoSuchThing * 2", "2 * NoSuchThing", "NoSuchThing"}) {
    field->SetText(text);
    TheHeadlessUIPort().QueueAnswer(1);  // Edit
    EXPECT_FALSE(CheckExpressionField(*field, nullptr, warnings)) << text;
    EXPECT_EQ(TheHeadlessUIPort().Alerts().back().detail, "NoSuchThing") << text;
  }

  field->SetText("Amount * (2 +");
  EXPECT_FALSE(CheckExpressionField(*field, nullptr, warnings));
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message.rfind("Error: ", 0), 0u);

  EXPECT_EQ(ErrorTokenRange("a + bcd * 2", 5), (std::pair<std::size_t, std::size_t>{4, 7}));
  EXPECT_EQ(ErrorTokenRange("é + x", 3), (std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST_F(ExpressionFieldTest, TheDropdownFollowsTheTypedCodeAndItsTable) {
  std::uint8_t& showDropdowns = gGlobal->Preferences()[FindPrefKey(MakeFourCharCode("auCo"))->offset];
  const std::uint8_t was = showDropdowns;
  // Typed by the user (setting a text is not typing).
  const auto typed = [&](const char* text) {
    field->SetText(text);
    field->changedSinceEntry = true;
  };
  typed("4");
  showDropdowns = 0;
  ShowAccountAutoFill(*field, true);
  EXPECT_EQ(gAutoComplete, nullptr) << "the preference is off";

  showDropdowns = 1;
  ShowAccountAutoFill(*field, true);
  ASSERT_NE(gAutoComplete, nullptr);
  EXPECT_EQ(gAutoComplete->kind, kAccountTable);
  EXPECT_TRUE(gAutoComplete->accountFlag) << "marked for the account field";
  typed("4200-R");
  ShowAccountAutoFill(*field, true);
  ASSERT_NE(gAutoComplete, nullptr);
  EXPECT_EQ(gAutoComplete->kind, kLedgerTable) << "a department part: the combinations";

  typed("42");
  ShowAutoFill(*field, kAccountTable, SecurityLevelFilterText());
  ASSERT_NE(gAutoComplete, nullptr);
  gAutoComplete->accountFlag = true;  // a mark the same dropdown keeps
  typed("420");
  ShowAutoFill(*field, kAccountTable, SecurityLevelFilterText());
  ASSERT_NE(gAutoComplete, nullptr);
  EXPECT_TRUE(gAutoComplete->accountFlag) << "the dropdown is updated";
  typed("42@");
  ShowAutoFill(*field, kAccountTable, SecurityLevelFilterText());
  ASSERT_NE(gAutoComplete, nullptr);
  EXPECT_FALSE(gAutoComplete->accountFlag) << "a text ending in @ makes a fresh dropdown";
  typed("");
  ShowAutoFill(*field, kAccountTable, SecurityLevelFilterText());
  EXPECT_EQ(gAutoComplete, nullptr) << "an empty field closes it";
  showDropdowns = was;
}
