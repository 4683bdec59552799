// The link settings window over the sample's departments and chart: the breakdown popup
// refills the codes and retitles "All …", OK writes the working copy into the link (no codes
// with all of them or without a breakdown), Cancel leaves the link as it was.
#include "reportwin/chain_link_settings.h"

#include <gtest/gtest.h>

#include "app/sample_app_test_fixture.h"
#include "dialogs/list_view_options.h"
#include "ui/framework/pane.h"

namespace {

using Item = CRGLinkSetup::Item;

class LinkSettingsTest : public SampleAppTest {
 protected:
  // The window opened on the link (not modally: the test answers it).
  CRGLinkSetup* Open(CRepLink& link) {
    auto* settings = new CRGLinkSetup;
    return settings->InitForm(kLinkSettingsForm, &link, nullptr) ? settings : nullptr;
  }
  // Takes the route of a user's click, through DoCommand with the item bit set. SetChecked and
  // SetPopupItem only change the control, so a test adds a Hit where ItemHit has to react, as for
  // the breakdown popup and the "All" check.
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(kItemHitBit | std::uint32_t(item))); }
  static void ChooseKind(CRGLinkSetup& settings, std::int32_t kind) {
    settings.SetPopupItem(Item::M_BRKDOWN, BreakdownItemOfKind(kind));
    Hit(settings, Item::M_BRKDOWN);
  }
};

TEST_F(LinkSettingsTest, TheBreakdownPopupRefillsTheCodesAndRetitlesAll) {
  ASSERT_FALSE(BreakdownCodes(1).empty()) << "the sample has departments";
  CRepLink link{"Profit", {}};
  CRGLinkSetup* settings = Open(link);
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->GetPane(Item::C_ALL)->active) << "no breakdown: nothing to choose";
  EXPECT_TRUE(settings->Codes()->rows.empty());

  ChooseKind(*settings, 1);
  EXPECT_EQ(settings->Codes()->rows, BreakdownCodes(1));
  EXPECT_EQ(settings->GetTextString(Item::C_ALL), "All Departments");
  // "All" is checked under kind 1 so that the move to kind 2 shows both halves of the rule: the
  // check survives the refill, and AllCodesHit highlights the new rows again.
  settings->SetChecked(Item::C_ALL, true);
  Hit(*settings, Item::C_ALL);
  ChooseKind(*settings, 2);
  EXPECT_EQ(settings->Codes()->rows, BreakdownCodes(2));
  EXPECT_EQ(settings->GetTextString(Item::C_ALL), "All Categories");
  EXPECT_TRUE(settings->IsSet(Item::C_ALL)) << "the check stays";
  EXPECT_EQ(settings->Codes()->selection.Count(), settings->Codes()->Rows()) << "every new row chosen";
  EXPECT_FALSE(settings->GetPane(Item::L_LIST)->active);
  const std::string count = std::to_string(settings->Codes()->Rows());
  EXPECT_EQ(settings->GetTextString(Item::T_COUNT), count + "/" + count);
  settings->CancelAndClose();
  // The link started with default parameters, so equality here shows that the hits above reached
  // only the working copy.
  EXPECT_EQ(link.params, ReportParams{}) << "Cancel leaves the link";
}

TEST_F(LinkSettingsTest, OKWritesTheSettingsIntoTheLink) {
  const std::vector<std::string> departments = BreakdownCodes(1);
  // With at least two departments, departments[1] exists and highlighting it alone is a real
  // subset, distinct from all codes.
  ASSERT_GE(departments.size(), 2u);
  struct Case {
    const char* what;
    std::int32_t kind;
    bool all;
    std::vector<std::string> codes;
    std::int32_t shown;  // rows highlighted when the window opens again
  } const cases[] = {
      {"some departments", 1, false, {departments[1]}, 1},
      {"all departments: no codes stored", 1, true, {}, std::int32_t(departments.size())},
      {"no breakdown: rows chosen before are dropped", 0, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRepLink link{"Profit", {}};
    CRGLinkSetup* settings = Open(link);
    ASSERT_NE(settings, nullptr);
    // Every case starts from kind 1 with one department highlighted, so the cases with all codes
    // or no breakdown also show that this earlier choice does not reach the link.
    ChooseKind(*settings, 1);
    settings->SelectCodes({departments[1]});
    if (c.all) {
      settings->SetChecked(Item::C_ALL, true);
      Hit(*settings, Item::C_ALL);
    }
    if (c.kind != 1) ChooseKind(*settings, c.kind);
    // The sort popup and the date check need no Hit, because After reads both controls directly.
    settings->SetPopupItem(Item::M_SORT, 3);
    settings->SetChecked(Item::C_DATE, false);
    settings->AcceptAndClose();
    EXPECT_EQ(link.params.breakdownKind, c.kind);
    EXPECT_EQ(link.params.allCodes, c.all ? 1 : 0);
    EXPECT_EQ(link.params.breakdownCodes, c.codes);
    // The mask looks at bits 0x400, 0x80 and 0x20; sort item 3 with the date unchecked must leave
    // only 0x400 of them.
    EXPECT_EQ(link.params.flags & 0x4A0, 0x400u) << "accountant's code, no date";

    // Shown again as stored.
    CRGLinkSetup* again = Open(link);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPopupItem(Item::M_SORT), 3);
    EXPECT_EQ(again->GetPopupItem(Item::M_BRKDOWN), BreakdownItemOfKind(c.kind));
    // With all departments chosen the link holds no codes, yet the count equals the number of
    // departments, because AllCodesHit highlights each row on opening.
    EXPECT_EQ(again->Codes()->selection.Count(), c.shown);
    again->CancelAndClose();
  }
}

TEST_F(LinkSettingsTest, AStandardReportOffersNoBreakdown) {
  CRepLink link{"Standard", {}};
  // The flag must be in the link before Open, since Before reads it once to decide whether the
  // popup is disabled.
  link.params.flags |= kLinkStandardReport;
  CRGLinkSetup* settings = Open(link);
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->GetPane(Item::M_BRKDOWN)->active);
  settings->CancelAndClose();
}

}  // namespace
