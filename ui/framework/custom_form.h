// CCustomForm: a window built from a custom window definition that came with the scripts
// (the document's, a package's, a plug-in's) instead of a FORM resource. Its form id says
// how it opens: -1 a modal dialog (ModalWindow), -2 a document window and -3 a floating
// tool window (CreateWindow); CForm::AdjustHeader gives each its kind and flags. Leaving a
// field always passes (scripts validate through their own handlers), and closing asks the
// script's ConfirmClose handler of the window.
//
// The custom window result: when a custom window goes, the name of the item that ended it
// (its current item: the button hit last) is kept for ModalWindow to answer, at most 31
// bytes. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

class CCustomForm : public CForm {
 public:
  // The window of the FORM bytes of a definition (built by InitForm with id -1, -2 or -3).
  explicit CCustomForm(std::string definitionBytes) { definition = std::move(definitionBytes); }

  // Document and floating custom windows show once built, whether or not their definition
  // asks (a window on screen that is not marked shown would draw none of its panes).
  void AdjustHeader(FormHeader& header) override;
  bool ConfirmClose(bool quitting) override;
  bool ValidateField(std::int16_t) override { return true; }
  void Dispose() override;
};

// Form ids of custom windows.
constexpr std::int16_t kModalCustomWindow = -1, kDocumentCustomWindow = -2, kFloatingCustomWindow = -3;

// A new, not yet built, window of the definition named name (ASCII case ignored) among
// the entries of the scripts' hosts; null when no definition has the name (a script of
// that name is not one).
CCustomForm* NewCustomWindow(const std::string& name);

// The FORM bytes of the definition named name, as NewCustomWindow finds it; false when no
// definition has the name.
bool FindCustomWindowDefinition(const std::string& name, std::string& bytes);
// A custom window going keeps the name of its current item as the custom window result.
void KeepCustomWindowResult(CForm& window);

// The name of the item that ended the last custom window; cleared before one opens.
const std::string& CustomWindowResult();
void ClearCustomWindowResult();

// Closes the window from the idle chores: when it runs modally only while it is the
// innermost modal window, otherwise as its cancel does. Nothing when it has gone or is
// closing by then.
void CloseWindowLater(CForm& window);
