// CFormItemMetaProps: the "Properties" window (FORM 25595 "F_META") of one layout item: the
// tooltip, extended tooltip, clicked coach tip and hot link its printed form shows in the
// preview and the PDF, and the key that follows the link. Opened by Ctrl with a double
// click on the item in the forms designer. Modal, main thread.
#pragma once

#include <cstdint>

#include "forms/form_item.h"
#include "ui/framework/form.h"

constexpr std::int16_t kItemPropertiesForm = 25595;

class CFormItemMetaProps : public CForm {
 public:
  enum : std::int16_t { B_OK = 1, B_CANCEL = 2, E_TTIP = 6, E_ETIP = 7, E_COACH = 8, E_LINK = 9, E_KEY = 13 };

  // The fields from the item's hints (the key as one character, empty for none).
  bool Before(void* parameter) override;
  // The hints from the fields: the tooltip cut to 63 bytes, the others to 255, the key the
  // first character typed (0 for none); an item left with four empty texts has no hints.
  void After() override;

 private:
  CFormItem* mItem = nullptr;
};

// Runs the window on the item; true when OK was pressed.
bool EditItemProperties(CFormItem& item);
