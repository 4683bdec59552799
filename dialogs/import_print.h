// Printing what the import windows show: the Import Field Order window's map description
// (print options id 213) and the import progress window's messages (id 199), line by line
// through the report device to the destination the document keeps in the print options of
// that id (the preview when none is kept; a PDF without a file goes to the Documents folder
// under the title). Page Setup runs the report device's page set-up and keeps the options.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

constexpr std::int16_t kImportMapPrintOptions = 213;
constexpr std::int16_t kImportProgressPrintOptions = 199;

// Prints text under title; the options are stored again when it printed. False when the
// output could not be made.
bool PrintImportText(const std::string& title, const std::string& text, std::int16_t optionsId);
// Page Setup of the options of optionsId.
void ImportPageSetup(std::int16_t optionsId);
// A window's Print (the text under title) and Page Setup commands; false for any other
// command. EnableImportPrintCommands enables both in the menus.
bool DoImportPrintCommand(std::int32_t command, const std::string& title, const std::string& text, std::int16_t optionsId);
void EnableImportPrintCommands();
