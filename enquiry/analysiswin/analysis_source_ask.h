// CAnalSourceAsk: the small window an asking search shows before an analysis runs (FORM
// 12566 "F_ANAL_ASK", titled "Analysis Criterion"): the question the search puts and the
// designer's prompt over one field for the value to search for. AskAnalysisValue runs it
// over an analysis's settings for the settings dialogs. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>

#include "books/analysis/analysis_settings.h"
#include "ui/framework/form.h"

constexpr std::int16_t kAnalysisAskForm = 12566;

// What the window shows and the value it edits (written by OK, at most 255 bytes).
struct AnalysisAskRequest {
  std::string* value = nullptr;
  std::string records;   // "Analyse specific ^0…": the source records' name
  std::string prompt;    // the designer's prompt
  std::string question;  // "Analyse Names whose Code = ? "
};

class CAnalSourceAsk : public CForm {
 public:
  enum Item : std::int16_t { B_OK = 1, B_CANCEL, E_SEARCH, T_SPECIFIC, T_PROMPT, T_QUESTION };

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;

 private:
  AnalysisAskRequest* mRequest = nullptr;
};

// The plural the full settings dialog puts in its question: "es" after a final "s", a
// final "y" made "ies", else "s".
std::string AnalysisRecordsPlural(const std::string& name);

// Asks the value of the settings' asking search ("... ?"): the full dialog's question names
// the source records in the plural, the simple dialog's adds an "s" unless the name ends in
// one. True when OK was pressed (settings.askedValue then holds the value typed).
bool AskAnalysisValue(AnalysisSettings& settings, bool simpleDialog);

// The text in the country's spelling, with the alert parameters put in (cut to 255 bytes).
std::string LocalisedAnalysisText(const std::string& text);

// Whether the search asks for its value when the analysis runs (it ends in "?").
bool IsAskingSearch(const std::string& search);
