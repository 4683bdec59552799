// The program's answers to the window framework's and the controls' questions about the
// books (ui/framework/toolkit_books.h): the open document's preferences and history periods,
// whether it is read-only, the recent documents, its sounds and privileges, and the script
// language's formulas, names, stops and clicks.
// The composition root installs it for every run.
#pragma once

#include "ui/framework/toolkit_books.h"

class CProgramToolkitBooks : public MToolkitBooks {
 public:
  bool PreferenceOn(std::string_view key) override;
  std::int16_t DatePickerMode() override;
  bool WindowsCompositing() override;
  bool DocumentReadOnly() override;
  std::string HistoryPeriodBadge(int n) override;
  bool FormulasAllowed() override;
  bool EvaluateFormula(const std::string& expression, std::string& result) override;
  std::vector<RecentDocument> RecentDocuments() override;
  void PlaySound(std::int16_t sound) override;
  bool IsScriptGlobal(const std::string& name) override;
  void AnsweredWithCtrlShift(bool held) override;
  void NoteClicks(std::int32_t count) override;
};

// The program's port, installed as the toolkit's.
void InstallProgramToolkitBooks();
