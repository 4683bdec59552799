// The Assets window on the headless host over the sample with a few assets: it opens on
// Active; New, Duplicate and Delete need the asset privileges where privileges are in
// force; Revalue and Dispose are offered for one highlighted asset; Sum Selection totals
// cost, depreciation and book value; Set Colour colours the highlighted assets.
#include "lists/asset_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "dialogs/sample_books_test_util.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/privileges_test_util.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_window_request.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/selection_sum_test_util.h"
#include "dialogs/selection_sum_window.h"
#include "platform/ui_port.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/bartender.h"
#include "ui/framework/window_factory.h"

namespace {

constexpr std::int32_t kShowAssets = 12522, kActiveTab = 98798777, kAllTab = 98798776;
constexpr std::int32_t kSumCommand = 3023, kSelectAllCommand = 3006, kSetRedCommand = 6903;
constexpr std::int16_t kCode = 4, kCost = 10, kAccumDepreciation = 11, kStatus = 19, kBookValue = 27, kColour = 30;

// Counts the attempts to open a record window. It is global because the factory makes the windows
// out of the test's reach, so each privilege case sets it back to 0 first.
int gRecordWindows = 0;

// The asset window: counted, then it gives up as a window does that cannot open.
class TestAssetWindow : public CForm {
 public:
  // The count goes up before the base starts, so an attempt counts even if the form fails to open.
  // The item number asked for is ignored and form 3002 is used instead.
  bool InitForm(std::int16_t, void* parameter, CBureaucrat* formOwner) override {
    ++gRecordWindows;
    return CForm::InitForm(3002, parameter, formOwner);
  }
  void Setup(void*) override { abortOpening = true; }
};

struct Asset {
  const char* code;
  const char* status;
  double cost, depreciation;
};

class AssetListTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so without this test the
    // assets would be added to a sample that did not open.
    if (HasFatalFailure()) return;
    gRecordWindows = 0;
    RegisterWindowType(45, [] { return static_cast<CBureaucrat*>(new TestAssetWindow); });
    for (const Asset& asset : kAssets) AddAsset(asset);
  }
  // This fixture's own changes, the factory and the privileges, are undone before the base closes
  // the sample, so they do not reach the next test.
  void TearDown() override {
    RegisterWindowType(45, nullptr);
    privileges_test::DropPrivileges();
    SampleWindowTest::TearDown();
  }
  // Writes one asset straight through the record layer, without the window or its privileges. Book
  // value is worked out here: LAPTOP1 at 1800 less 600 is stored as 1200.
  static void AddAsset(const Asset& asset) {
    OwnedRecord record(NewRecordForTable(kAssetTable));
    record->AttachSelection(NewSelection(kAssetTable));
    // Makes the record the owner of the selection created in the line above, which nothing else
    // here releases.
    record->ownsSelection = 1;
    record->SetTextFromString(kCode, asset.code, 255);
    record->SetTextFromString(kStatus, asset.status, 255);
    SetMoneyField(*record, kCost, asset.cost);
    SetMoneyField(*record, kAccumDepreciation, asset.depreciation);
    SetMoneyField(*record, kBookValue, asset.cost - asset.depreciation);
    ASSERT_EQ(record->Write(), noErr);
  }
  // Opens the window through its menu command and lets pending events run before fetching it. A
  // window of another class gives null, which the tests assert against before they use it.
  CAssetList* Open() {
    EXPECT_TRUE(OpenListWindow(kShowAssets));
    ws.RunUntilIdle();
    return dynamic_cast<CAssetList*>(OpenedListWindow(kShowAssets));
  }
  // Highlights the first count rows, 0 to count - 1, after clearing what was highlighted; a count
  // of 0 leaves nothing highlighted.
  static void Highlight(CFileList& list, std::int32_t count) {
    CListSelection& selection = list.frameOwner->list->selection;
    selection.SelectNone();
    for (std::int32_t row = 0; row < count; ++row) selection.Set().Select(row);
  }

  // Three of the five are ACT, so the Active tab shows 3 rows and the All tab 5. DESK and PRESS
  // have other statuses and must stay out of the active totals and the colouring.
  static constexpr Asset kAssets[] = {
      {"LAPTOP1", "ACT", 1800, 600}, {"LAPTOP2", "ACT", 2100, 700}, {"VAN", "ACT", 32000, 8000},
      {"DESK", "NEW", 450, 0},       {"PRESS", "DSP", 9000, 9000},
  };
};

TEST_F(AssetListTest, ItOpensOnActiveAndOffersRevalueAndDisposeForOneAsset) {
  CAssetList* assets = Open();
  ASSERT_NE(assets, nullptr);
  EXPECT_EQ(assets->currentTabCommand, kActiveTab);
  EXPECT_EQ(assets->frameOwner->list->Rows(), 3);
  const struct {
    std::int32_t highlighted;
    bool revalue, sum;
  } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}};
  // Menu states are worked out again after each change of the highlight, before they are read.
  // None, one and two rows cover both limits: the sum needs at least one, the scripts exactly one.
  for (const auto& c : cases) {
    Highlight(*assets, c.highlighted);
    gBartender->UpdateMenus();
    EXPECT_EQ(IsMenuCommandEnabled(kRevalueAssetCommand), c.revalue) << c.highlighted;
    EXPECT_EQ(IsMenuCommandEnabled(kDisposeAssetCommand), c.revalue) << c.highlighted;
    EXPECT_EQ(IsMenuCommandEnabled(kSumCommand), c.sum) << c.highlighted;
  }
  assets->Close(false);
}

TEST_F(AssetListTest, CreatingAndDeletingAssetsNeedTheAssetPrivileges) {
  CAssetList* assets = Open();
  ASSERT_NE(assets, nullptr);
  // The All tab is needed because the cases count every asset left, and Active would show 3 of the
  // 5.
  assets->SelectTab(kAllTab);
  const std::int32_t all = assets->frameOwner->list->Rows();
  ASSERT_EQ(all, 5);
  TheHeadlessUIPort().Reset();
  const struct {
    std::int16_t missing;  // the privilege not held (0: all held)
    std::int32_t command;
    int windows;       // record windows opened
    // The cases share one list, so the deletion that succeeds comes last: it takes the 5 assets to
    // 4, while the cases before it expect 5.
    std::int32_t left;  // assets left
  } cases[] = {
      {kCreateAssetsPrivilege, kNewRecordCommand, 0, 5}, {kCreateAssetsPrivilege, kDuplicateRecordCommand, 0, 5},
      {kDeleteAssetsPrivilege, kDeleteRecordsCommand, 0, 5}, {0, kNewRecordCommand, 1, 5},
      {0, kDuplicateRecordCommand, 1, 5},                    {0, kDeleteRecordsCommand, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.missing) + " " + std::to_string(c.command));
    privileges_test::HoldAllPrivilegesBut(c.missing);
    gRecordWindows = 0;
    Highlight(*assets, 1);
    // Only the permitted deletion gets an answer queued, as the refused one must stop before it
    // asks.
    if (c.command == kDeleteRecordsCommand && c.missing == 0) TheHeadlessUIPort().QueueAnswer(1);  // Delete
    assets->DoCommand(c.command);
    EXPECT_EQ(gRecordWindows, c.windows);
    // Find All brings back the whole list, so the rows counted are not those of a narrower search.
    assets->DoCommand(kFindAllCommand);
    EXPECT_EQ(assets->frameOwner->list->Rows(), c.left);
  }
  assets->Close(false);
  // Creating and deleting assets must leave the ledger balanced, here to within half a cent.
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  banking_test::SampleBooksTest::ExpectDiagnosticsClean();
}

TEST_F(AssetListTest, SumSelectionTotalsCostDepreciationAndBookValue) {
  CAssetList* assets = Open();
  ASSERT_NE(assets, nullptr);
  assets->frameOwner->list->DoCommand(kSelectAllCommand);
  std::string shown;
  // The handler has to be in place before the command is sent: it reads the text while the sum
  // window is open and then presses Return to close it.
  WhenFormOpens(kSelectionSumForm, 7, [&shown, this](CForm& form) {
    shown = SelectionSumText(form);
    host.Key(VK_RETURN, '\r', 0);
  });
  assets->DoCommand(kSumCommand);
  // The three active assets give 1800 + 2100 + 32000 = 35900 cost and 600 + 700 + 8000 = 9300
  // depreciation, which leaves 26600 book value.
  EXPECT_EQ(shown, "Number of selected records: 3|Total Cost: " + SelectionSumValueText(35900) +
                       "|Total Accum Dep'n: " + SelectionSumValueText(9300) +
                       "|Total Book Value: " + SelectionSumValueText(26600) + "|");
  assets->Close(false);
}

TEST_F(AssetListTest, SetColourColoursTheHighlightedAssetsOnly) {
  CAssetList* assets = Open();
  ASSERT_NE(assets, nullptr);
  Highlight(*assets, 2);
  assets->DoCommand(kSetRedCommand);
  // A second record over the whole table sees the assets the Active tab hides, so a colour that
  // strayed onto DESK or PRESS would be caught.
  OwnedRecord all(NewRecordForTable(kAssetTable));
  all->AttachSelection(NewSelection(kAssetTable));
  all->ownsSelection = 1;
  all->Selection()->SelectAll();
  std::vector<std::uint16_t> colours;
  CRecordList& rows = *assets->frameOwner->list;
  for (std::int32_t row = 0; row < rows.Rows(); ++row) {
    ASSERT_TRUE(rows.LoadRow(row));
    colours.push_back(RawField16(*rows.Record(), kColour));
  }
  // The first two rows were highlighted and carry the colour; the third active asset keeps 0.
  EXPECT_EQ(colours, (std::vector<std::uint16_t>{2, 2, 0}));
  std::int32_t coloured = 0;
  for (std::int32_t i = 0; i < all->Selection()->Count(); ++i)
    if (all->LoadAt(i)) coloured += RawField16(*all, kColour) != 0;
  EXPECT_EQ(coloured, 2);
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
  assets->Close(false);
}

}  // namespace
