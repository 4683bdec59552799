// The program's answers to the window framework's and the controls' questions about the
// books (ui/framework/toolkit_books.h): the open document's preferences, windows' places,
// field validation rules and lists and history periods,
// whether it is read-only, the recent documents, its sounds and privileges, file types,
// chosen files' paths and temporary files, and the script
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
  bool ReadWindowPlacement(std::int16_t id, PlacementStore store, std::string& bytes) override;
  void KeepWindowPlacement(std::int16_t id, PlacementStore store, const std::string& bytes) override;
  std::string FieldValidationRule(std::int16_t number) override;
  bool FieldValueRequired(std::int16_t number) override;
  void StoreFieldValidation(std::int16_t number, const std::string& rule, bool required) override;
  std::vector<std::string> ValidationListItems(const std::string& list) override;
  bool ValidationExpressionHolds(const std::string& expression, const std::string& value) override;
  bool WriteDestinationFile(const std::string& path, std::string_view bytes, std::string& refusal) override;
  std::uint32_t FileTypeOfPath(const std::string& path) override;
  std::string WriteTemporaryFile(const char* name, std::uint32_t type, const std::string& bytes) override;
  void PlaySound(std::int16_t sound) override;
  bool IsScriptGlobal(const std::string& name) override;
  void AnsweredWithCtrlShift(bool held) override;
  void NoteClicks(std::int32_t count) override;
  std::optional<OfferedFileType> FileTypeOffered(std::uint32_t type) override;
  std::uint32_t FileTypeOfExtension(const std::string& extension) override;
  std::string ChosenFilePath(const std::string& path) override;
  bool ServerDocumentOpen() override;
};

// The program's port, installed as the toolkit's.
void InstallProgramToolkitBooks();

// The click count the window framework noted for the last mouse event (a script's Clicks()).
std::int32_t LastNotedClickCount();
