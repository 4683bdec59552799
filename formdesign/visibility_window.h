// CVisibility: the "Object Visibility" window (FORM 3110 "F_VISIBILITY") with which the
// forms designer makes the selected items always visible, always invisible, or visible
// when a calculation gives a value other than zero. Opened on the one value the selection
// shares (no choice shown when the items differ or none is selected, and OK waits for a
// choice); OK with Conditional and no condition keeps the window open.
// Modal, main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/form_item.h"
#include "ui/framework/form.h"

constexpr std::int16_t kVisibilityForm = 3110;

// The visibility of items: one value for a whole selection.
struct VisibilityValue {
  enum Kind : std::int16_t { kInvisible = 0, kVisible = 1, kMixed = 3, kNone = 5, kCondition = 6 };
  Kind kind = kNone;
  std::string condition;  // kCondition: at most 255 bytes
  bool operator==(const VisibilityValue&) const = default;
};

// The value the items share (kNone for no items, kMixed when they differ).
VisibilityValue VisibilityOf(const std::vector<CFormItem*>& items);
// Gives every item the value: invisible or visible without a condition, or visible with the
// condition; kMixed and kNone change nothing. True when any item changed.
bool ApplyVisibility(const std::vector<CFormItem*>& items, const VisibilityValue& value);

class CVisibility : public CForm {
 public:
  enum : std::int16_t {
    R_ALWAYS = 2, R_NEVER = 3, R_CONDITIONAL = 4, T_CAPTION = 5, E_CONDITION = 6, B_CANCEL = 7, B_OK = 8,
    B_EDITOR = 9, T_PROMPT = 10
  };

  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;

 private:
  void EnableCondition(bool on);
  VisibilityValue* mValue = nullptr;
};

// Runs the window on the value; true when OK changed it.
bool RunVisibilityWindow(VisibilityValue& value);
