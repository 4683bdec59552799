// The prompts that ask the user for a text file to write or read, and the seam through
// which they reach the open and save dialogs. The dialogs come with the window framework,
// which installs them with SetTextFileDialogs; a headless run never shows one.
#pragma once

#include <string>

#include "foundation/types.h"
#include "storage/destination_text_file.h"
#include "storage/file_spec.h"
#include "storage/text_file.h"

// The open and save dialogs as the prompts use them. askSave: true with spec set to the
// chosen path, false when cancelled. askOpen: true with spec set to the one chosen file.
struct TextFileDialogs {
  bool (*askSave)(CFileSpec& spec, ConstStr255Param prompt, ConstStr255Param defaultName,
                  const FourCharCode* types, int count) = nullptr;
  bool (*askOpen)(CFileSpec& spec, ConstStr255Param prompt, const FourCharCode* types, int count) = nullptr;
};

// Installs the dialogs (null: none). Without dialogs, or while HeadlessFlag is set, a
// save prompt logs "[ERROR] Output name unspecified in CLI mode (AskSave). Cancelling
// file creation" and an open prompt is cancelled. Main thread.
void SetTextFileDialogs(const TextFileDialogs* dialogs);

// Whether a save prompt can ask anyone: dialogs are installed and the run has windows.
bool SaveDialogsAvailable();

// Asks for a folder (the save dialog with the kind 'fold' first): true with folder set to
// the chosen folder's path; false when cancelled or without dialogs (logged as a save).
bool AskForFolder(const char* prompt, CFileSpec& folder);

// Each save prompt asks for a name and, unless cancelled (null), begins the file beside
// the chosen path (destination_text_file.h) and returns it closed and empty, with
// crlfLineEnds set: the caller writes it and Commits it into the path's place; disposed of
// without a Commit it leaves the path as it was. A path that cannot take it (a link,
// folder, device or FIFO there) is reported and answers null. The caller owns the file.

// "Please name the text file", type 'TEXT'.
CDestinationTextFile* AskSaveTextFile(ConstStr255Param defaultName);
// "Please name the xml file", types 'XML ' and 'BVxx'.
CDestinationTextFile* AskSaveXMLFile(ConstStr255Param defaultName);
// "Please name the file and choose a format", 'HTML' then 'TEXT' when *html is set on
// entry, else 'TEXT' then 'HTML'. *html then says whether the chosen extension is HTML's.
CDestinationTextFile* AskSaveTextOrHTMLFile(ConstStr255Param defaultName, bool* html);
// The same prompt with 'XML ', 'TEXT', 'BVxx' when *xml is set on entry, else 'TEXT',
// 'XML ', 'BVxx'. *xml then says whether the chosen extension is of 'XML ' or 'BVxx'.
CDestinationTextFile* AskSaveFileAndFormat(ConstStr255Param defaultName, bool* xml);

// The path of a new file under the prompt, offering defaultName and its extension's file
// type; empty when cancelled (or headless). Nothing is created. The dialog starts in
// folder when one is given.
std::string AskSaveFilePath(const char* prompt, const std::string& defaultName, const std::string& folder = "");

// The path of an existing file of the type chosen under the prompt; empty when cancelled
// (or headless).
std::string AskOpenFilePath(const char* prompt, FourCharCode type);
// The same for a file of any of count types.
std::string AskOpenFilePath(const char* prompt, const FourCharCode* types, int count);

// Each open prompt asks for a file and returns it open for reading, with crlfLineEnds
// set; null when cancelled or when the file cannot be opened (the error is shown with
// ReportOSError). The caller owns it.

// "Please select a text file": 'TEXT' (kind 0), 'TEXT' and 'XML ' (kind 2), 'TEXT' and
// 'CSV ' (any other kind).
CTextFile* ChooseTextFile(int kind);
// "Please select a QIF, QBO or OFX file": 'QIF ', 'OFX ', 'QBO ', 'QFX ', 'TEXT', 'XML '.
CTextFile* ChooseBankStatementFile();
