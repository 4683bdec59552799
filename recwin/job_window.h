// CJobForm: the Job window (FORM 8637 "F_JOBFORM", window kind 10): one job's code,
// description, client, status, billing (cost plus a markup, or a fixed quote), work-in-
// progress account, dates, categories and comment, and on the Pending, Processed and
// Budget tabs the job sheet items booked against it. A new job takes the next JB number,
// which Cancel gives back. With job costing off the window shows only what tags lines:
// code, description, client, colour and categories. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/rec_list.h"

#include "dialogs/record_window.h"

constexpr std::int16_t kJobForm = 8637;
// The client button's icon for a name without a colour; colour c adds 100 x c.
constexpr std::int32_t kClientButtonIcon = 1135;

// The code a job code field asks the job window to create (at most 9 characters; the code
// fields' own buffer); the window's OK hands the accepted code back in it.
std::string& PendingJobCode();

class CJobForm : public CRForm {
 public:
  enum Item : std::int16_t {
    kTabs = 1, kOK, kCancel, kPrev, kNext, kCodeLabel, kCode, kDescLabel, kDesc, kClientLabel, kClient, kClientName,
    kStatus, kBilling, kQuote, kMarkupPercent, kBilledLabel, kBilled, kWIPLabel, kWIP, kStartLabel, kStart,
    kTargetLabel, kTarget, kEndLabel, kEnd, kColour, kManagerLabel, kManager, kProjectLabel, kProject,
    kContactLabel, kContact, kPhoneLabel, kPhone, kOrderLabel, kOrder, kPercentLabel, kPercent, kCat1Label, kCat1,
    kCat2Label, kCat2, kCat3Label, kCat3, kCat4Label, kCat4, kCommentLabel, kComment, kHistory, kNote, kUser1Label, kUser1, kUser2Label, kUser2, kUser3Label,
    kUser3, kUser4Label, kUser4, kUser5Label, kUser5, kUser6Label, kUser6, kUser7Label, kUser7, kUser8Label, kUser8,
    kClientButton
  };
  enum Tab : std::int16_t { kDetailsTab = 1, kCommentsTab, kPendingTab, kProcessedTab, kBudgetTab };

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kJobForm; }
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void Cancel() override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Dispose() override;
  bool RefersToCode(std::int16_t table, const std::string& code) override;
  // View Related Record (3052, F2) and Ctrl+down arrow in the client field show the client.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void UpdateMenus() override;
  // The client's name window, modally ("View Names"); true when accepted there. The client
  // button does the same.
  bool OpenClient();
  // The icon the client button shows: the client's colour (kClientButtonIcon + 100 x colour).
  std::int32_t ClientButtonIcon();
  // Next and Previous only while browsing, and not for a code field's new job; the default
  // button is Next while browsing, else OK.
  void UpdateNavButtons(std::int16_t prev, std::int16_t next, std::int16_t ok) override;

  // Shows the items of a tab; the job sheet tabs list this job's items of their status.
  void ShowTab(std::int16_t tab);
  // The job sheet items the list shows now.
  std::int32_t ListedItems() const;

  std::string codeAsRead, allocatedNumber;
  bool statusChanged = false;

 private:
  bool CostPlus();
  // Keeps the figure in the quote field for the billing method it was typed under.
  void KeepTypedFigure(bool costPlus);
  void ShowFigure(bool costPlus);
  // The client's name and colour; the client button opens only a code of one name.
  void ShowClient();
  void EnableClientButton(bool enable);
  bool JobCosting() const;

  std::int16_t mTab = kDetailsTab;
  bool mBuilt = false, mQuoteEdited = false;
  double mMarkup = 0, mQuoteAmount = 0;
  FormRecordList mHistory;  // the job sheet items of a tab
};
