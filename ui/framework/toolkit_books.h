// The books as the window framework and the controls ask for them: the few answers of the
// open document (its preferences, its windows' places, its field checks, the names of its
// history periods, whether it may be changed, the recent documents, the user's right to
// formulas), of the document files (writing a file a user named or a temporary one, the
// type of a file by its name) and of the script language (a field's formula, a global name,
// a script stopped, the clicks a script counts) that the toolkit needs without including
// the books' folders. One port object, installed by the composition root
// (app/toolkit_books_port.h); until then every answer is neutral, as with no document
// open. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a window's placement record is kept: the open document's (or, with none, the
// program's global preferences), or the global preferences always (the main window).
enum class PlacementStore { kDocument, kProgram };

// A document of the File menu's Open Recent list: its path as kept (a server document's
// holds its name, a tab and its address), the name the menu shows, whether it is on a server.
struct RecentDocument {
  std::string path;
  std::string name;
  bool server = false;
};

// A row of the file-type table as the open and save dialogs offer it (file_dialogs.h).
struct OfferedFileType {
  std::string description;  // "" when the row has none
  std::string extension;    // "" when the row has none
  bool severalAtOnce = false;  // opened several at a time; offered among "All Readable Files"
  bool oneAtATime = false;     // documents and backups: one of a multiple choice is opened
  std::uint32_t groups = 0;    // the kinds of file it is read as (reports, forms, pictures, ...), as bits
};

class MToolkitBooks {
 public:
  virtual ~MToolkitBooks() = default;
  // A boolean global preference of the open document by its key ("comb", "tips"); false for
  // a key that is not a boolean of the preferences block, and with no document.
  virtual bool PreferenceOn(std::string_view) { return false; }
  // How date fields open their picker (the preference "dPik": date_picker.h's kPickerOnEntry
  // or kPickerOnClick); 0, never, with no document.
  virtual std::int16_t DatePickerMode() { return 0; }
  // Windows are composited (the preference "comp", on by default): controls drawn by the
  // framework need no redraw of their own after the native control paints.
  virtual bool WindowsCompositing() { return true; }
  // The open document may not be changed.
  virtual bool DocumentReadOnly() { return false; }
  // The badge drawn on the n-th line (from 1) of a history period popup; "" with no periods.
  virtual std::string HistoryPeriodBadge(int) { return {}; }
  // A field's text "=expression" is worked out only for a user with the privilege.
  virtual bool FormulasAllowed() { return false; }
  // The value of the expression as a field shows it; false when it does not parse.
  virtual bool EvaluateFormula(const std::string&, std::string&) { return false; }
  // The recent documents, newest first; none until the program keeps the list.
  virtual std::vector<RecentDocument> RecentDocuments() { return {}; }
  // The window placement record (window_placement.h's bytes) kept under the id in the
  // store; false when none is kept or there is no store.
  virtual bool ReadWindowPlacement(std::int16_t, PlacementStore, std::string&) { return false; }
  // Keeps the record under the id in the store, replacing the one kept.
  virtual void KeepWindowPlacement(std::int16_t, PlacementStore, const std::string&) {}
  // Field validation (field_validation.h): the rule the open document keeps under the number
  // ("" with none), whether it asks a value of the number's fields, keeping both, the items
  // of a validation list of the document in its table's order, and whether a rule's
  // expression is true (not 0) with _value the text, run without the built-ins that have
  // effects outside it.
  virtual std::string FieldValidationRule(std::int16_t) { return {}; }
  virtual bool FieldValueRequired(std::int16_t) { return false; }
  virtual void StoreFieldValidation(std::int16_t, const std::string&, bool) {}
  virtual std::vector<std::string> ValidationListItems(const std::string&) { return {}; }
  virtual bool ValidationExpressionHolds(const std::string&, const std::string&) { return false; }
  // Writes the bytes whole at a path a user named, by the program's rule for such files
  // (written beside it and renamed over it; a link, folder or device there is refused and
  // left as it is). False when not written, with the refusal's text ("" when the file
  // could not be written for another reason).
  virtual bool WriteDestinationFile(const std::string&, std::string_view, std::string& refusal) {
    refusal.clear();
    return false;
  }
  // The file type (storage's four characters) the file-type table gives a path's extension;
  // 0 for a path without one or with one the table does not know.
  virtual std::uint32_t FileTypeOfPath(const std::string&) { return 0; }
  // Writes the bytes to a new temporary file of the type, named after name with the type's
  // extension; its path, or "" when it could not be written.
  virtual std::string WriteTemporaryFile(const char*, std::uint32_t, const std::string&) { return {}; }
  // Plays the sound effect of the number (a coach tip's).
  virtual void PlaySound(std::int16_t) {}
  // Whether the name is one of the script language's global names (or their parents').
  virtual bool IsScriptGlobal(const std::string&) { return false; }
  // An alert or a progress window's Stop was answered, with Ctrl and Shift held or not: held,
  // the running script stops.
  virtual void AnsweredWithCtrlShift(bool) {}
  // A click of count clicks landed (what a script's Clicks() answers).
  virtual void NoteClicks(std::int32_t) {}

  // The file dialogs (file_dialogs.h): the first row of the file-type table of a type (none
  // for a type the table does not know); the type of the first row whose extension or
  // short extension is the text, without regard to case (0 when none); the path the
  // program takes for a file a user chose (a shortcut followed to its target; "" when the
  // path is too long to keep); whether the open document is on a server (a dialog up for
  // minutes leaves its connection idle).
  virtual std::optional<OfferedFileType> FileTypeOffered(std::uint32_t) { return std::nullopt; }
  virtual std::uint32_t FileTypeOfExtension(const std::string&) { return 0; }
  virtual std::string ChosenFilePath(const std::string& path) { return path; }
  virtual bool ServerDocumentOpen() { return false; }
};

// The installed port, or the neutral one.
MToolkitBooks& ToolkitBooks();
// Installs the port (not owned; null puts the neutral one back).
void InstallToolkitBooks(MToolkitBooks* books);
