// CAnalSourceSetup: the designer's window for an asking search (FORM 27238
// "F_ANAL_ASKSETUP", titled "Setup Search"): a field of the source table, a comparison and
// the prompt shown when the value is asked. OK writes the search as "field op ?" (for
// example Code = ?), which the analysis completes with the value asked at each run. The
// analysis window's Specify opens it while "Ask for Search Code…" is on. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

constexpr std::int16_t kAnalysisSearchSetupForm = 27238;

// The search and prompt the window edits (both written by OK) and the table searched.
struct AnalysisSearchSetupRequest {
  std::string* prompt = nullptr;
  std::string* search = nullptr;
  std::int16_t table = 0;
};

class CAnalSourceSetup : public CForm {
 public:
  enum Item : std::int16_t { B_OK = 1, B_CANCEL, T_WHERE, M_FIELD, M_RELOP, T_ASKED, T_PROMPTLABEL, E_PROMPT = 10 };

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;

 private:
  AnalysisSearchSetupRequest* mRequest = nullptr;
  std::vector<std::string> mFields;
};

// The field and operator menu lines (from 1) an asking search names: the text up to its
// first space picks the field (1 when none matches), the one to three characters after it
// the operator, read as "=", "<>", "<", ">", "<=", ">=" or as "=", "≠", "<", ">", "≤", "≥"
// (1 when neither).
struct AnalysisSearchChoice {
  std::int16_t field = 1, relop = 1;
};
AnalysisSearchChoice ParseAskingSearch(const std::string& search, const std::vector<std::string>& fields);

// The search the choice makes: field, a space, the operator in its ASCII form, " ?".
std::string AskingSearchText(const std::string& field, std::int16_t relop);

// Runs the window over the analysis's prompt and search; true when OK was pressed.
bool RunAnalysisSearchSetup(std::string& prompt, std::string& search, std::int16_t table);
