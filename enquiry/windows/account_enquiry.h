// CEnquiry: the window "Account Enquiry" (FORM 18225 F_ACCENQ, Enquiries > Account Enquiry,
// Ctrl+E) over the figures of account_figures.h. The Select popup chooses the set of
// ledgers: one account code (optionally with its department), a range (the Range of
// Accounts window), a search of the Ledger table, or the accounts an opener asked for.
// Calculate Now sums them, with the unposted transactions included on request, into the
// Balances grid and the Current Balance; the Graph tab charts the period range (movements
// of profit-and-loss accounts, balances of the others; budgets, an average, a breakdown by
// account, department, category, classification or currency) and the Movements tab lists
// the detail lines of the period range, and Print there prints them as the account
// movements report. A click on a grid row shows that period's movements. One window per
// document unless forced (command 12499). Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "books/enquiries/account_figures.h"
#include "enquiry/windows/enquiry_base.h"
#include "enquiry/windows/period_popups.h"
#include "dialogs/rec_list.h"

class CGraphPane;
class CHistoryMatrix;
class CToolbar;

constexpr std::int16_t kAccountEnquiryForm = 18225;
constexpr std::int32_t kAccountEnquiryCommand = 12500, kNewAccountEnquiryCommand = 12499;
// The Select popup's entries.
// The Select popup's entries; kFilter: one of the Ledger table's saved filters that follow
// them.
enum class AccountSet : std::int16_t { kCode = 1, kRange = 2, kFind = 3, kSelection = 4, kFilter = 5 };

class CEnquiry : public CEnquiryBase {
 public:
  CHistoryMatrix* grid = nullptr;
  CGraphPane* chart = nullptr;
  CToolbar* toolbar = nullptr;
  FormRecordList movements;  // the Detail lines of the Movements tab
  AccountRange range;
  std::string findExpression;
  Owned<CSelection> accountSet;  // ledgers asked for by an opener ("Selection")

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  std::string GetTitle();
  void Dispose() override;
  // Coming to the front rebuilds the Select popup's saved filters (the editor may have
  // changed them).
  void Activate() override;

  void ShowPeriodMovements(std::int16_t period) override;
  bool CodeExists(const std::string& code) override;
  void ShowRequested() override;
  std::int16_t CodeItem() const override;

  // Sums the chosen set into the grid, the balance and the chart (and the movements on
  // the Movements tab).
  void Calculate();
  // The current balance shown and the display currency ("" base).
  std::string Currency() const { return mCurrency; }
  // The periods of the from and to popups.
  std::int16_t FromPeriod();
  std::int16_t ToPeriod();
  void SetPeriodRange(std::int16_t from, std::int16_t to);
  // Print on the Movements tab: the account movements report of the chosen code (every
  // department of an account) or set of ledgers over the period range, with title, date
  // and page numbers, as a PDF (outputFile, else the one named by the title in the user's
  // documents); the file written, empty when none was.
  std::string PrintMovements(const std::string& outputFile = {});
  // Print on the other tabs, to a PDF as PrintMovements: on the Balances tab the grid's
  // rows (the periods and their figures), on the Graph tab the chart as drawn.
  std::string PrintBalances(const std::string& outputFile = {});
  std::string PrintChart(const std::string& outputFile = {});

 private:
  AccountSet Mode() const;
  void ShowTab(std::uint32_t command);
  void ModeChosen();
  void CodeTyped();
  void Specify();
  // The ledgers of the set chosen (null: none, the figures stay).
  Owned<CSelection> ChosenLedgers(bool& stop);
  void BuildMovements();
  // The highlighted lines of the Movements tab in front (null: none).
  Owned<CSelection> HighlightedMovements();
  void BuildChart();
  void ShowChartControls(bool shown);
  // The saved filters of the Ledger table after the fixed entries of the Select popup, then
  // "Edit..."; the entry chosen before stays chosen while it is there.
  void BuildFilterPopup();
  // The remembered chart style, budgets and average (on Setup) and keeping them (Dispose).
  void RestoreChoices();
  void RememberChoices();

  // The chart's points of the last calculation by period: the total's and each breakdown
  // group's (kept, as the grid keeps its figures, after unposted amounts are gone).
  struct ChartPoints {
    std::map<std::int16_t, ChartPoint> total;
    std::vector<std::pair<std::string, std::map<std::int16_t, ChartPoint>>> groups;
    std::uint16_t type = 0;
  };

  Owned<CSelection> mLedgers;  // the set of the last calculation
  ChartPoints mPoints;
  CPane* mHeading = nullptr;
  LedgerSum mSum;
  std::string mCurrency;
  PeriodPopups mPeriods{5, 8};  // M_PERIOD, M_PERIOD2
  bool mShownByRequest = false;
  std::string mFilterName;            // the saved filter of the set (kFilter)
  std::int16_t mChosenAccountItem = 1;  // the Select entry before "Edit..."
  // The ledgers the account set held when taken: a set holding fewer lost some, deleted
  // meanwhile (a selection drops a record deleted elsewhere).
  std::int32_t mAccountSetCount = 0;
};

// The account (or department ledger) the next Account Enquiry opened shows; a selection of
// Account or Ledger records the next one sums (taken over).
void RequestAccountEnquiryCode(const std::string& code);
void RequestAccountEnquirySet(Owned<CSelection> accountsOrLedgers);

// Opens the window (forceNew: another beside the open one), or brings the open one to the
// front, and shows what was requested; the window, or null without a document.
CEnquiry* OpenAccountEnquiry(bool forceNew);
CEnquiry* OpenedAccountEnquiry();
