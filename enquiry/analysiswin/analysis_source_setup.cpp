/*
 * Edits an asking search as two popup choices and a prompt. ParseAskingSearch turns the stored
 * text into menu lines for Before, and AskingSearchText turns the lines back into text in After;
 * Setup must have filled mFields and the popups first.
 */
#include "enquiry/analysiswin/analysis_source_setup.h"

#include <array>

#include "books/analysis/analysis_settings.h"
#include "controls/popup.h"
#include "foundation/pstring.h"
#include "dialogs/find_advanced.h"
#include "ui/framework/modal_forms.h"

namespace {

// Both lists must keep the same order, since an index found in either one becomes the same menu
// line.
constexpr std::array<const char*, 6> kRelops = {"=", "<>", "<", ">", "<=", ">="};
constexpr std::array<const char*, 6> kSymbolRelops = {"=", "≠", "<", ">", "≤", "≥"};

}  // namespace

// With the fields Name and Code, "Code <= ?" gives field 2 and relop 5. If a name occurs twice in
// the list, the last one wins.
AnalysisSearchChoice ParseAskingSearch(const std::string& search, const std::vector<std::string>& fields) {
  AnalysisSearchChoice choice;
  const std::size_t space = search.find(' ');
  const std::string field = search.substr(0, space);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == field) choice.field = std::int16_t(i + 1);
  if (space == std::string::npos) return choice;
  const std::size_t end = search.find(' ', space + 1);
  // For "Code <= ?" the spaces are at 4 and 7, so 7 - 4 - 1 = 2 characters are taken. With no
  // second space the rest of the text is the operator.
  const std::string relop = search.substr(space + 1, end == std::string::npos ? std::string::npos : end - space - 1);
  for (const auto* list : {&kRelops, &kSymbolRelops})
    for (std::size_t i = 0; i < list->size(); ++i)
      if (relop == (*list)[i]) return {choice.field, std::int16_t(i + 1)};
  return choice;
}

// Relop 5 on Code gives "Code <= ?", and a relop outside the list counts as "=". A search stored
// with "≤" is therefore rewritten with "<=".
std::string AskingSearchText(const std::string& field, std::int16_t relop) {
  const std::size_t index = relop >= 1 && std::size_t(relop) <= kRelops.size() ? std::size_t(relop - 1) : 0;
  return field + " " + kRelops[index] + " ?";
}

void CAnalSourceSetup::Setup(void* parameter) {
  mRequest = static_cast<AnalysisSearchSetupRequest*>(parameter);
  if (!mRequest) return;
  // Popup line n stands for mFields[n - 1], so the lines must be added in this order.
  mFields = SearchFieldNames(mRequest->table);
  // Literal lines: "<" and ">" are operators here, not menu marks.
  if (auto* fields = dynamic_cast<CPopup*>(GetPane(M_FIELD)))
    for (const std::string& field : mFields) fields->AppendLiteralItem(field);
  if (auto* relops = dynamic_cast<CPopup*>(GetPane(M_RELOP)))
    for (const char* relop : kRelops) relops->AppendLiteralItem(relop);
}

bool CAnalSourceSetup::Before(void* parameter) {
  if (!mRequest || !mRequest->prompt || !mRequest->search || mFields.empty()) return false;
  const AnalysisSearchChoice choice = ParseAskingSearch(*mRequest->search, mFields);
  SetPopupItem(M_FIELD, choice.field);
  SetPopupItem(M_RELOP, choice.relop);
  SetTextString(E_PROMPT, *mRequest->prompt);
  return CForm::Before(parameter);
}

void CAnalSourceSetup::After() {
  *mRequest->prompt = CutUTF8(GetTextString(E_PROMPT), kAnalysisTextMax);
  const std::int16_t field = GetPopupItem(M_FIELD);
  // With no valid field line the old search is kept, though the prompt has already been written.
  if (field >= 1 && std::size_t(field) <= mFields.size())
    *mRequest->search = AskingSearchText(mFields[std::size_t(field - 1)], GetPopupItem(M_RELOP));
  CForm::After();
}

// The window writes straight into the caller's strings, so a caller that needs to know what
// changed must copy them first, as SpecifySearch does.
bool RunAnalysisSearchSetup(std::string& prompt, std::string& search, std::int16_t table) {
  AnalysisSearchSetupRequest request{&prompt, &search, table};
  return RunModalFormInCall(new CAnalSourceSetup, kAnalysisSearchSetupForm, &request, nullptr);
}
