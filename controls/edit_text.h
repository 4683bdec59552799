// Edit texts of FORM windows (item kind 8) on the layer's "EDIT" control: the item's text,
// its alignment and kind (TEXT, INT, FLOAT, DATE with a number format), read-only on a
// read-only form. Entering and leaving the field tell the form (item | 0x60000000 and
// item | 0x50000000); Return, Escape and Tab go to the form. What FORM windows need now;
// the formatting, ranges, completion and validation of fields come with the controls' own
// work.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/control.h"

class CForm;
struct FormItemSpec;

class CXEditText : public CControl {
 public:
  std::int16_t itemNumber = 0;
  std::int8_t type = 0, format = 0;
  std::uint32_t editFlags = 0;  // 0x4000 read only

  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item);
  void SetText(const std::string& text);
  std::string GetText() const;
  std::string ValueText() override { return GetText(); }
  void ControlCommand(int code) override;
};

constexpr std::uint32_t kEditReadOnly = 0x4000;
