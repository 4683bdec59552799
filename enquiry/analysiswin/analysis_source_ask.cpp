/*
 * Asks for the value that completes a search ending in "?" and builds the wording around it.
 * AskAnalysisValue passes a request through Setup to the window, whose Before shows it and whose
 * After writes the answer back.
 */
#include "enquiry/analysiswin/analysis_source_ask.h"

#include "enquiry/analysiswin/analysis_design.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "ui/framework/modal_forms.h"

// Goes through a Str255 because LocaliseSpelling changes a Pascal string in place.
std::string LocalisedAnalysisText(const std::string& text) {
  Str255 p = {0};
  StringToPStr(text, p);
  LocaliseSpelling(p);
  return PStrToString(p);
}

void CAnalSourceAsk::Setup(void* parameter) { mRequest = static_cast<AnalysisAskRequest*>(parameter); }

bool CAnalSourceAsk::Before(void* parameter) {
  if (!mRequest || !mRequest->value) return false;
  SetTextString(T_SPECIFIC, LocalisedAnalysisText("Analyse specific " + mRequest->records + "…"));
  // The prompt is shown just as the designer typed it, without the respelling given to the other
  // two texts.
  SetTextString(T_PROMPT, mRequest->prompt);
  SetTextString(T_QUESTION, LocalisedAnalysisText(mRequest->question));
  SetTextString(E_SEARCH, *mRequest->value);
  const bool shown = CForm::Before(parameter);
  SelectItem(E_SEARCH);
  return shown;
}

void CAnalSourceAsk::After() {
  *mRequest->value = CutUTF8(GetTextString(E_SEARCH), kAnalysisTextMax);
  CForm::After();
}

// "Address" gives "Addresses", "Entry" gives "Entries" and "Name" gives "Names"; an empty name
// stays empty.
std::string AnalysisRecordsPlural(const std::string& name) {
  if (name.empty()) return name;
  if (name.back() == 's') return name + "es";
  if (name.back() == 'y') return name.substr(0, name.size() - 1) + "ies";
  return name + "s";
}

// The empty test must come first, as back() on an empty string is undefined.
bool IsAskingSearch(const std::string& search) { return !search.empty() && search.back() == '?'; }

bool AskAnalysisValue(AnalysisSettings& settings, bool simpleDialog) {
  const std::string name = AnalysisTableName(settings.sourceTable);
  const std::string plural =
      simpleDialog ? (!name.empty() && name.back() == 's' ? name : name + "s") : AnalysisRecordsPlural(name);
  // The window edits this local copy, so Cancel leaves settings.askedValue untouched.
  std::string value = settings.askedValue;
  AnalysisAskRequest request{&value, simpleDialog ? name : plural, settings.promptText,
                             "Analyse " + plural + " whose " + settings.searchExpression + " "};
  if (!RunModalFormInCall(new CAnalSourceAsk, kAnalysisAskForm, &request, nullptr)) return false;
  settings.askedValue = value;
  return true;
}
