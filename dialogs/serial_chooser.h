// The Choose Serial/Batch window (FORM 3015 "F_SERIAL_CHOOSER") and ChooseSerialBatch, through
// which transaction entry picks a serial or batch number of an item from its Inventory
// records: a number typed that has stock at the location is taken at once; otherwise the
// window lists the item's numbers with stock at the location chosen in its popup ("All",
// "Default" or a stock location), leaving out serial numbers other lines already take; a
// batch other lines take some of shows its quantity as "[-taken] = left".
// Main thread, inside the caller's modal loop.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/choice_list.h"

class CSerialLocationList;

constexpr std::int16_t kSerialChooserForm = 3015;

class CSerialChooser : public CEscapeList {
 public:
  enum Item : std::int16_t { kLocation = 6 };
  // The entries of the location popup before the stock locations.
  static constexpr std::int16_t kAllLocations = 1, kDefaultLocation = 3, kFirstNamedLocation = 5;

  // typed: the number typed so far, whose first match is highlighted.
  CSerialChooser(ChoiceRequest& request, std::uint32_t itemLink, const std::string& itemCode,
                 const std::string& location, const CSerialLocationList* inUse, const std::string& typed = {});

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;

  // Lists the item's numbers with stock at the popup's location, without the serial
  // numbers in use elsewhere.
  void ApplyLocation();

 protected:
  CRecordList* MakeList() override;

 private:
  ChoiceRequest& mChoice;
  std::uint32_t mItemLink = 0;
  std::string mItemCode, mLocation, mTyped;
  const CSerialLocationList* mInUse = nullptr;
};

// What ChooseSerialBatch found or the user chose.
struct SerialChoice {
  std::string identifier, location;
  double available = 0;  // the record's Qty less what the in-use list takes of it
};

// The serial or batch number of the item (its Inventory link and code) for identifier at
// location: the one Inventory record with that identifier and location and stock is taken
// at once; otherwise the Choose Serial/Batch window runs (false when cancelled or refused).
bool ChooseSerialBatch(const std::string& identifier, std::uint32_t itemLink, const std::string& itemCode,
                       const std::string& location, const CSerialLocationList* inUse, SerialChoice& choice);
