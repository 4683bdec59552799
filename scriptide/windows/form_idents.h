// The project files a FORM designer save keeps in step with the FORM file:
//   - "FORM_IDENTS.h" in the Headers folder: "#define<tab>NAME<tab>id" lines giving every
//     form its resource id (other lines are ignored); a new form gets the lowest free id
//     from 3001 up;
//   - the form's own header "NAME.h" there: its id and its item and radio group numbers;
//   - the resource scripts in the FORM file's folder: the first "*.r" gets a
//     "Read 'form' (id, "NAME") "file.form";" line and the first "*.rc" an
//     "id<tab>form<tab>"file.form"" line, each once.
// The Headers folder is "QD Resource Files/Headers" of the nearest folder, from the FORM
// file's folder up, that holds "QD Resource Files".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scriptide/windows/form_file.h"

constexpr const char* kFormIdentsFileName = "FORM_IDENTS.h";
constexpr std::int16_t kFirstFormIdent = 3001;

// The id of name in the text of FORM_IDENTS.h (name compared without ASCII case; a name
// field holds at most 20 characters), or 0 and the lowest id from 3001 up that no line uses.
std::int16_t FormIdentInText(const std::string& text, const std::string& name, bool& found);

// The Headers folder for a FORM file's path ("" when there is none).
std::string FindHeadersFolder(const std::string& formPath);

// The id of name from the folder's FORM_IDENTS.h, appending a line for a new name.
std::int16_t LookUpFormIdent(const std::string& name, const std::string& headersFolder);

// The text of the item-identifier header of a form with that id (header file "NAME.h").
std::string ItemIdentsHeaderText(const DesignerHeader& header, const std::vector<CTemplate>& items, std::int16_t id);
// Writes it into the Headers folder; false when the file cannot be written.
bool WriteItemIdentsHeader(const std::string& headersFolder, const DesignerHeader& header,
                           const std::vector<CTemplate>& items, std::int16_t id);

// Appends the form's line to the first resource script of the extension ("r" or "rc") in
// the FORM file's folder unless it is there already. False when there is no such script.
bool RegisterFormInRezFile(const std::string& formPath, const std::string& name, std::int16_t id);
bool RegisterFormInRcFile(const std::string& formPath, std::int16_t id);

// A line of a "*.rc" script registering a FORM file: "id<tab>form<tab>"file"".
struct RcFormLine {
  std::int16_t id = 0;
  std::string file;  // a plain file name: never a path, never "." or ".."
};
// The FORM lines of an rc script's text; lines of other shapes, ids outside 1..32767 and
// names that are not plain file names are passed over.
std::vector<RcFormLine> RcFormLines(const std::string& text);

// Saves the project files of a saved FORM file: the id, the resource script lines and the
// item header. Nothing when no Headers folder is found. Answers the id (0 when none).
std::int16_t RegisterSavedForm(const std::string& formPath, const DesignerHeader& header,
                               const std::vector<CTemplate>& items);
