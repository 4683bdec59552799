/*
 * Fills custom controls from a caller's script variables and remembers popup choices in resources.
 * A control's label is reduced to a variable name, looked up through the table and its parents,
 * and the value found is formatted by its kind. A popup's choice is stored as text, not position,
 * so it still matches after the items are reordered. The document versions fetch the open
 * document's resource map and pass it to the same routines.
 */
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
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

std::string ControlVariableName(const std::string& label) {
  std::string name = label;
  const std::size_t colon = name.find(':');
  // A colon in last place is not cut but turned into '_' below: "Region: north" gives "Region",
  // while "Region:" gives "Region_".
  if (colon != std::string::npos && colon + 1 < name.size()) name.resize(colon);
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The cast keeps bytes above 127 from reaching isalpha as negative values, which is undefined.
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
    // A name that belongs to something other than a variable also leaves the control unchanged.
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
      control.valueText = CutReportText(text);
    }
  }
}

std::int16_t FindSavedPopupChoice(CBlobList& resources, const std::vector<std::string>& items, std::int16_t id) {
  const std::vector<std::string> saved = ReadReportStringList(resources, id);
  // The items lead the search, so if several strings are saved, the earliest matching item wins,
  // whatever their saved order.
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

namespace {

// The open document's resource map, read when not yet loaded; null without a document.
CBlobList* DocumentResources() {
  if (!CurrentDocumentFile) return nullptr;
  CurrentDocumentFile->GetResourceData(0, 0);
  return CurrentDocumentFile->resourceMap;
}

}  // namespace

std::int16_t FindDocumentPopupChoice(const std::vector<std::string>& items, std::int16_t id) {
  CBlobList* resources = DocumentResources();
  return resources ? FindSavedPopupChoice(*resources, items, id) : 1;
}

void SaveDocumentPopupChoice(const std::string& chosenText, std::int16_t id) {
  if (CBlobList* resources = DocumentResources()) SavePopupChoice(*resources, chosenText, id);
}
