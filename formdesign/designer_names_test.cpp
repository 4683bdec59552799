// The insert-name list by kind of layout: the groups of the kind's records, the printing
// names and the section's named fields, each sorted, a separator between them; and the
// popup that offers it in columns.
#include "formdesign/designer_names.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "forms/field_item.h"
#include "records/field_list.h"
#include "records/schema_tables.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/popup_menu.h"
#include "platform/window/menus.h"

namespace {

// Spelled out rather than taken from kNameGroupSeparator, so a change to that constant makes these
// tests fail.
constexpr char kSeparator[] = "(-";

using Names = std::vector<std::string>;

// The groups of a list, the separators taken out.
std::vector<Names> Groups(const Names& names) {
  // Starting with one open group makes n separators give n + 1 groups. A leading or doubled
  // separator therefore shows up as an empty group and upsets the counts checked below.
  std::vector<Names> groups(1);
  for (const std::string& name : names) {
    if (name == kSeparator) groups.emplace_back();
    else groups.back().push_back(name);
  }
  return groups;
}

bool Holds(const Names& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Every name of the group begins with the prefix.
bool AllBegin(const Names& group, const std::string& prefix) {
  // The empty check is needed because all_of is true for an empty range.
  return !group.empty() &&
         std::all_of(group.begin(), group.end(), [&](const std::string& name) { return name.rfind(prefix, 0) == 0; });
}

// In sorted order and compared whole, so a name added to string list 147 must also be added here,
// in its sorted place.
const Names kPrinting{"Copy", "Have_Logo", "Include_Remit", "Message", "Omit_Credit", "Omit_Zero", "Page",
                      "Print_Copy", "SectionPageNum", "Stmt_Date"};

class DesignerNamesTest : public testing::Test {
 protected:
  DesignerNamesTest() : schema(&CurrentSchema()) {}
  StCurrentSchema schema;
};

TEST_F(DesignerNamesTest, EachKindOffersTheFieldsOfItsRecordsThenThePrintingNames) {
  struct Case {
    const char* kind;
    // In list order. INVC has "Detail." twice because its computed amounts form a group of their
    // own, and REPT has none, so its printing names must come first with no separator before them.
    std::vector<const char*> prefixes;  // of the groups before the printing names
  };
  const Case cases[] = {
      {"ASST", {"Asset."}},
      {"INVC", {"Transaction.", "Detail.", "Detail.", "Name."}},
      {"JOB_", {"Job.", "JobSheet."}},
      {"PROD", {"Product.", "Build."}},
      {"REMT", {"Cheque.", "Name.", "Transaction."}},
      {"STMT", {"Name.", "Transaction."}},
      {"REPT", {}},
  };
  const FormItemList none;
  for (const Case& c : cases) {
    FourCharCode kind = 0;
    // Packs the first letter into the highest byte, as KindRow does: "ASST" becomes 0x41535354.
    for (int i = 0; i < 4; ++i) kind = (kind << 8) | std::uint8_t(c.kind[i]);
    const std::vector<Names> groups = Groups(LayoutInsertNames(kind, none));
    // Must be an ASSERT, since the loop below indexes groups by the expected count.
    ASSERT_EQ(groups.size(), c.prefixes.size() + 1) << c.kind;
    for (std::size_t g = 0; g < c.prefixes.size(); ++g) {
      EXPECT_TRUE(AllBegin(groups[g], c.prefixes[g])) << c.kind << " group " << g;
      EXPECT_TRUE(std::is_sorted(groups[g].begin(), groups[g].end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return std::tolower(x) < std::tolower(y); });
      })) << c.kind << " group " << g << " sorted";
    }
    EXPECT_EQ(groups.back(), kPrinting) << c.kind;
    const Names all = LayoutInsertNames(kind, none);
    // Checked both ways: INVC and REMT also have a Transaction group, but theirs must lack this
    // name.
    EXPECT_EQ(Holds(all, "Transaction.AccRecMove"), std::string(c.kind) == "STMT") << c.kind;
  }
  const std::vector<Names> invoice = Groups(LayoutInsertNames(MakeFourCharCode("INVC"), none));
  EXPECT_EQ(invoice[2], Names{"Detail.Net"}) << "the computed amounts, one tax amount";
  const Names remittance = LayoutInsertNames(MakeFourCharCode("REMT"), none);
  EXPECT_TRUE(Holds(remittance, "Cheque.Gross") && Holds(remittance, "Cheque.Period"));
  EXPECT_FALSE(Holds(remittance, "Cheque.DrCrCode")) << "the payee's second name is left out";
}

TEST_F(DesignerNamesTest, TheSectionsNamedFieldsComeLastAndAnUnknownKindOffersNothing) {
  FormItemList section;
  for (const char* name : {"Subtotal", "", "Due"}) {
    Owned<CFormItem> item(new CFieldItem);
    static_cast<CFieldItem&>(*item).name = name;
    section.push_back(std::move(item));
  }
  const std::vector<Names> groups = Groups(LayoutInsertNames(MakeFourCharCode("REPT"), section));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], kPrinting) << "no separator before the first group";
  EXPECT_EQ(groups[1], (Names{"Due", "Subtotal"})) << "sorted; an unnamed field adds nothing";

  // The section still holds named fields here, so a count of 0 shows that the kind is looked up
  // before anything is appended.
  auto* list = new CFieldList;
  EXPECT_FALSE(AddLayoutNamesToStringList(MakeFourCharCode("TEXT"), section, *list));
  EXPECT_EQ(list->Count(), 0);
  list->DisposeAll();
  EXPECT_TRUE(LayoutInsertNames(MakeFourCharCode("TEXT"), section).empty());
}

class InsertNameMenuTest : public FrameworkTest {};

// The lines of a menu; a separator as "(-", the start of a new column marked "|".
Names MenuLines(Hmenu menu) {
  Names lines;
  for (int i = 0; i < gMenus->GetMenuItemCount(menu); ++i) {
    const std::uint32_t state = std::uint32_t(gMenus->GetMenuState(menu, std::uint32_t(i), MF_BYPOSITION));
    // A submenu's line carries its line count in the high byte.
    const bool separator = !(state & MF_POPUP) && (state & MF_SEPARATOR);
    // The MF_POPUP test matters here: a submenu of 10 lines reports 0x0A00 in its high byte, which
    // includes the MF_SEPARATOR bit 0x0800.
    const std::string text = separator ? kSeparator : gMenus->GetMenuString(menu, std::uint32_t(i), MF_BYPOSITION);
    lines.push_back((state & MF_MENUBARBREAK) ? "|" + text : text);
  }
  return lines;
}

TEST_F(InsertNameMenuTest, AShortListShowsWholeAndALongOneAGroupALine) {
  Names names;
  for (int i = 0; i < 24; ++i) names.push_back("Item.F" + std::to_string(i));
  names.push_back(kSeparator);
  names.insert(names.end(), kPrinting.begin(), kPrinting.end());
  // 24 fields and 10 printing names make 34, within the limit of 36 because separators are not
  // counted, so the list is shown whole.
  const Hmenu whole = NewInsertNameMenu(names);
  const Names lines = MenuLines(whole);
  ASSERT_EQ(lines.size(), names.size());
  EXPECT_EQ(lines[24], "|(-") << "a group's separator starts a column after 20 lines";
  EXPECT_EQ(lines[25], "Copy");
  // The keys go in before PopUpMenuSelect, which returns only once a choice is made. The first
  // Down reaches Item.F0, the second Item.F1.
  host.Key(VK_DOWN, 0, 10);
  host.Key(VK_DOWN, 0, 10);
  host.Key(VK_RETURN, '\r', 10);
  EXPECT_EQ(PopUpMenuSelect(whole, {100, 100}, 0), 2) << "Item.F1";
  DisposeMenu(whole);

  // Now 64 names precede the separator, 74 in all, so each group becomes one line. "Copy" has no
  // dot and so no table to share, which gives that group its first and last name as title.
  names.insert(names.begin() + 24, 40, "Item.Extra");
  const Hmenu grouped = NewInsertNameMenu(names);
  EXPECT_EQ(MenuLines(grouped), (Names{"Item", "Copy \xE2\x80\xA6 Stmt_Date"}));
  host.Key(VK_DOWN, 0, 10);
  host.Key(VK_DOWN, 0, 10);
  // Right opens the second group and the next Down lands on its first name. That name has index 65
  // in names, and the answer is 1-based across the whole list, not within the submenu.
  host.Key(VK_RIGHT, 0, 10);
  host.Key(VK_DOWN, 0, 10);
  host.Key(VK_RETURN, '\r', 10);
  EXPECT_EQ(PopUpMenuSelect(grouped, {100, 100}, 0), 66) << "the first printing name, after 64 names and a separator";
  DisposeMenu(grouped);
  EXPECT_EQ(EmbeddedName("Page"), "\xC2\xAB" "Page\xC2\xBB");
}

}  // namespace
