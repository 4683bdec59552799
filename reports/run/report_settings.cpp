#include "reports/run/report_settings.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "foundation/associative_list.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "reports/report_file.h"
#include "script/identifier.h"
#include "script/name_table.h"

namespace {

constexpr std::size_t kMaxPairName = 32;
constexpr std::size_t kMaxPairValue = 255;

std::string CutTo(const std::string& text, std::size_t limit) {
  Str255 cut;
  StringToPStr(text, cut, limit);
  return PStrToString(cut);
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (!std::isdigit(c)) return false;
  }
  return true;
}

bool NumberText(const std::string& text) {
  bool digit = false;
  for (unsigned char c : text) {
    if (std::isdigit(c)) {
      digit = true;
    } else if (c != ',' && c != '.') {
      return false;
    }
  }
  return digit;
}

// The date of eight digits YYYYMMDD when the user's date format writes it and reads it
// back unchanged; 0 otherwise.
Date1904 EightDigitDate(const std::string& text) {
  if (text.size() != 8 || !AllDigits(text)) return 0;
  Str255 digits;
  StringToPStr(text, digits);
  const Date1904 date = ParseDateByFormat(kDateStyleDigits, digits);
  if (date == 0) return 0;
  // A day or month out of range that the parser carried into the next one is no date.
  Str255 digitsBack;
  FmtDtoP_Fixed(kDateStyleDigits, date, digitsBack);
  if (PStrToString(digitsBack) != text) return 0;
  Str255 written;
  FormatDateDefault(date, written);
  return StartNumFormatter().ParseDate(written) == date ? date : 0;
}

}  // namespace

void SetReportSettingsFromPairs(CNameTable& names, const AssociativeList& pairs) {
  for (std::size_t i = 0; i < pairs.Count(); ++i) {
    const std::string value = CutTo(pairs.ValueAt(i), kMaxPairValue);
    Str255 name;
    StringToPStr(pairs.NameAt(i), name, kMaxPairName);
    auto* constant = new CConstant;
    constant->SetName(name);
    constant->mFixed = true;
    if (const Date1904 date = EightDigitDate(value)) {
      constant->mValue.SetDate(date);
    } else if (NumberText(value)) {
      Str255 text;
      StringToPStr(value, text);
      constant->SetNumber(CNumFormatter::ParseNumber(0, text));
    } else {
      constant->SetText(value);
    }
    names.Insert(constant);
  }
}

void DisposeReportSettings(CNameTable& names) {
  for (std::int32_t i = names.Count(); i >= 1; --i) {
    if (CIdentifier* identifier = names.IdentifierAt(i)) identifier->Dispose();
  }
  names.Init(names.mParent, nullptr);
}

std::string ControlVariableName(const std::string& label) {
  std::string name = label;
  const std::size_t colon = name.find(':');
  if (colon != std::string::npos && colon + 1 < name.size()) name.resize(colon);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool keeps = std::isalpha(c) || c == '_' || (i > 0 && std::isdigit(c));
    if (!keeps) name[i] = '_';
  }
  return name;
}

void UpdateControlsFromNames(std::vector<CCustomControl>& controls, CNameTable* names) {
  if (!names) return;
  for (CCustomControl& control : controls) {
    Str255 name;
    StringToPStr(ControlVariableName(control.label), name);
    CIdentifier* found = CNameTable::Lookup(names, name, kWholeChain);
    CVariable* variable = found ? found->AsVariable() : nullptr;
    if (!variable) continue;
    const ScriptValue& value = variable->mValue;
    if (value.kind == kValueNumber) {
      char text[64];
      std::snprintf(text, sizeof text, "%0.0f", value.payload.number);
      control.valueText = text;
    } else if (value.kind == kValueDate) {
      Str255 text;
      FmtDtoP_Fixed(kDateStyleDigits, value.payload.date, text);
      control.valueText = PStrToString(text);
    } else {
      std::string text;
      variable->GetStringValue(text);
      control.valueText = CutTo(text, kMaxPairValue);
    }
  }
}

std::int16_t FindSavedPopupChoice(CBlobList& resources, const std::vector<std::string>& items, std::int16_t id) {
  const std::vector<std::string> saved = ReadReportStringList(resources, id);
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (const std::string& text : saved) {
      if (items[i] == text) return std::int16_t(i + 1);
    }
  }
  return 1;
}

void SavePopupChoice(CBlobList& resources, const std::string& chosenText, std::int16_t id) {
  WriteReportStringList(resources, id, {chosenText});
}
