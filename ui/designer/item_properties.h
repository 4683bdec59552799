// CEditTemplate: the Item Properties window (FORM 14241) in which the layout designer edits
// every property of one item. It shows the fields that matter for the item's kind (choosing
// another kind lays the window out again) and, on OK, writes them back into the item's
// template; the flags are rebuilt from the five check boxes alone. Main thread, modal.
#pragma once

#include <cstdint>
#include <string>

#include "scriptide/windows/form_template.h"
#include "ui/framework/form.h"

constexpr std::int16_t kItemPropertiesForm = 14241;

class CEditTemplate : public CForm {
 public:
  enum Item : std::int16_t {
    kKind = 2, kGroup = 3, kJust = 4, kFramePat = 5, kType = 6, kItemID = 7, kResID = 8, kFillPat = 9,
    kNumberFormat = 10, kHSizing = 11, kLayer = 12, kVSizing = 13, kTitleLabel = 14, kTitle = 15, kVisible = 16,
    kEnabled = 17, kTextLabel = 18, kText = 19, kAutoSizeH = 20, kAutoSizeW = 21, kTip = 23, kUseResource = 26,
    kGroupLabel = 27, kFrameLabel = 28, kFillLabel = 29, kLayerLabel = 30, kFrameChoice = 31, kFillChoice = 32,
  };

  bool scriptWindow = false;  // the custom-window editor's simpler choices

  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void AdjustForKind(std::int16_t kind);

 private:
  CTemplate* mTemplate = nullptr;
  std::int16_t mKind = 0;
};

// Runs the window on the template; true when it was accepted (the template then changed).
bool EditItemProperties(CTemplate& item, CBureaucrat* owner);

// The twenty number formats of the Format popup, from format 1.
extern const char* const kNumberFormatNames[20];
// Entry index (0-based) of the Format popup: the first nineteen show the locale's decimal
// separator in place of ".".
std::string NumberFormatEntry(int index);
