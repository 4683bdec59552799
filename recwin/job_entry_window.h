// CJobEntryForm: the Job Sheet Item window (FORM 29146 "F_JOBSHTEENT", window kind 24): a
// quantity of time, a product or a resource used on a job, with its cost and its charge to
// the client, or a budget figure for the job. Entering the resource prices the item from
// the product and the job (cost plus the job's markup, or the product's sell price at the
// client's price code). A new pending item for a stocked product, with job costing on,
// draws the stock for the job through a posted requisition journal, linked to the item; a
// pending item reopens its job. Processed items cannot be changed. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CRecord;

#include "dialogs/record_window.h"

constexpr std::int16_t kJobEntryForm = 29146;

class CJobEntryForm : public CRForm {
 public:
  enum Item : std::int16_t {
    kOK = 1, kCancel, kPrev, kNext, kJobLabel, kJob, kJobName, kCompleted, kClientName, kQtyLabel, kQty,
    kResourceLabel, kResource, kProductName, kUnitLabel, kUnit, kDateLabel, kDate, kCostCentreLabel, kCostCentre,
    kCostCentreName, kAccountLabel, kAccount, kCostLabel, kCost, kSellLabel, kSell, kMemoLabel, kMemo,
    kCommentLabel, kComment, kRequisition, kTaxIncluded, kBudget, kLocked, kColour, kAnalysisLabel, kAnalysis,
    kActivityLabel, kActivity, kSerialLabel, kSerial, kLocationLabel, kLocation
  };

  // A new item takes the status the opener's RecordWindowRequest asks for in newType: "BU"
  // (a budget figure, the job sheet list's Budgets tab) or else pending.
  bool InitForm(std::int16_t id, void* request, CBureaucrat* formOwner) override;
  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kJobEntryForm; }
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  bool ShowRecordBuffer() override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  bool RefersToCode(std::int16_t table, const std::string& code) override;
  // Reverse (3014) negates the quantity, cost and charge of a modifiable item; View
  // Related Record (3052, F2) shows the job or the product of the focused code field.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Reverse();
  // The job or item window of the code in the job or resource field, modally; true when
  // accepted there.
  bool OpenRelated(std::int16_t field);
  // With job costing and serial tracking, a stocked serial- or batch-numbered product taken
  // from stock needs a serial that the stock at the location holds (the location of the
  // stock found fills an empty location field).
  bool SerialResolves(CRecord* product, std::uint32_t productFlags);

  // Cost and charge of the quantity of the entered resource for the job.
  void Price();

  std::string jobAsRead, resourceAsRead;

 private:
  bool Budget();
  bool Modifiable();
  void ShowJob();
  // The items from the record buffer (the job, product and department names looked up).
  void ShowItems();
  // Shows the product of the resource field; false when there is none.
  bool ShowProduct();
  // Takes the product's unit, account, flags and price into the item after the resource
  // was entered; false when a pending item names a product that is not sold.
  bool TakeProduct();
  // A new item takes the values of the last new item for the fields set to Remember Value.
  void TakeRememberedValues();
  void RememberValues();
  bool mBuilt = false;
  bool mNewBudget = false;   // a new item is a budget figure
  std::uint16_t mFlags = 0;  // the item's Flags as the product sets them
};
