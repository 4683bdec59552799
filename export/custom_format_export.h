// The custom-format export: one piece of text per record from a template of the caller's,
// literal text with expressions in square brackets evaluated per record and backslash
// escapes (\q a double quote, \t, \r, \n, \xHH a byte, \ and any other character that
// character). Nothing is added between records: the template holds its own line ends.
// Expressions run without side effects: a template comes from outside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSelection;
class CTextFile;

// One piece of a read template: literal bytes, or an expression's text.
struct ExportTemplatePiece {
  bool expression = false;
  std::string text;
};

// Reads a template into pieces; false with error set ("\\ at end of text", "bad \\xx
// hex") when its escapes are broken. An expression left open at the end is dropped.
bool ParseExportTemplate(const std::string& format, std::vector<ExportTemplatePiece>& pieces, std::string& error);

// Writes records start .. start + limit - 1 of the selection through the template into the
// file (open for writing). 0, or an error after which the export ended (a template or
// expression error is logged: "[ERROR] %s in format [%s] at character %d").
std::int32_t ExportSelectionWithFormat(CSelection& selection, const std::string& format, CTextFile& file,
                                       std::int32_t start, std::int32_t limit);
