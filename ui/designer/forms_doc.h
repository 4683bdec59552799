// CFormsDoc: the window layout designer's document, one per open layout file (type 'Form',
// scriptide/windows/form_file.h). Its window (FORM 3115) is filled by the designer pane;
// the window takes the size and place of the layout's own window. Every change marks the
// document modified; Save (command 5) writes the layout file, keeps the project's files in
// step (form_idents.h) and lets the program use the layouts of its own "Window Layouts"
// folder at once (program_layouts.h). Opening a file already open brings its window to the
// front. Main thread.
#pragma once

#include <string>

#include "scriptide/windows/form_file.h"
#include "ui/framework/document_window.h"

class CEditWindow;
class CFormsPane;

constexpr std::int16_t kDesignerForm = 3115;

class CFormsDoc : public CDocumentForm {
 public:
  std::string path;
  FormFile file;
  CFormsPane* pane = nullptr;
  CEditWindow* palette = nullptr;  // the floating palette beside the window

  void AdjustHeader(FormHeader& header) override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void NotifyTask(CTask* task, std::int32_t a, std::int32_t b) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Accept() override;
  void Dispose() override;

  // The Item Properties of the single selected item; true when they were changed.
  bool EditSelectedItem();
  // Writes the layout file and the project's files; false (after an alert) when the file
  // could not be written.
  bool SaveDocument();
  // Save As: the layout written to another file, which the document then edits.
  bool SaveDocumentTo(const std::string& newPath);
  // The layout read again from its file, the changes since the last save discarded.
  bool Revert();
  // Selects the next item holding the remembered find text (Find asks for it first);
  // beeps when no item holds it.
  void FindItem(bool again);
  // The item-identifier header of the layout as it stands ("NAME.h", the form numbered
  // 29293) beside the layout file (the project's Headers folder keeps the header with the
  // form's own id); its path, "" (after an alert) when it could not be written.
  std::string WriteItemHeader();
};

// Opens the designer on a layout file, or brings its open designer to the front. Null
// (after an alert naming the reason) when the file cannot be read.
CFormsDoc* OpenFormsDocument(const std::string& path);
// The open designer of the file, if any.
CFormsDoc* FindFormsDocument(const std::string& path);
