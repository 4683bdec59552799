// CAddSerial: the Add Serial/Batch window (FORM 3016 "F_ADDSERIAL") that the item window's
// Inventory tab runs during a stocktake to count a serial or batch the item has no
// Inventory record of yet: a location, the serial or batch number, its expiry and the
// count. Add writes the new Inventory record with the count as StockTakeNewQty and adds
// the count to the item's StockTakeNewQty under its priority lock, in one database
// transaction of kind 4 "Modify Record"; a number that any Inventory record of the item
// already has is refused. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/record_window.h"

constexpr std::int16_t kAddSerialForm = 3016;

class CAddSerial : public CRForm {
 public:
  enum Item : std::int16_t { kOK = 1, kCancel, kLocationLabel, kLocation, kSerialLabel, kSerial, kExpiryLabel, kExpiry,
                             kCountLabel, kCount };
  // The item counted: its code, its Inventory link and its tracking.
  std::string itemCode;
  std::uint32_t itemLink = 0;
  bool serialTracked = false, batchTracked = false, expires = false;
  bool added = false;

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kAddSerialForm; }
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;
};

// Whether an Inventory record of the item (its link) has the identifier at any location.
bool ItemHasIdentifier(std::uint32_t itemLink, const std::string& identifier);
