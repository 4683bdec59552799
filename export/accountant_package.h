// The accountant package files: a transactions export of one line per detail line converted
// into the import file of an accountant's package (APS, and Solution 6 in its MAS 4.1,
// MAS 5.1 and POST.IM forms). One reader of the export text serves the four writers: it
// takes tab-separated fields (at most 27 characters each, commas and line feeds dropped,
// double quotes made single), works out the line's kind (Jnl, Rec, Pay), net amount, date
// and contra account, and with the accountant's codes chosen translates account codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSelection;
class CTextFile;

// The format names in popup order, and the package's file name of one (empty: none).
std::vector<std::string> AccountantFormatNames();
std::string AccountantFormatFileName(const std::string& format);

// Converts the export text into the package file of the format (named ignoring ASCII case).
// monthFirst: the export's dates are written month first (the document's date order), so a
// date of three numbers is read month, day, year.
// 0 on success; -1 a line of more than 100 fields, -2 a line of 5,000 bytes or more (what
// came before stays in out); -5 too many accountant's codes; -6 an account without an
// accountant's code while codes are used; 3 no such format.
std::int32_t ConvertToAccountantPackage(const std::string& exportText, const std::string& format, bool useCodes,
                                        std::string& out, bool monthFirst = false);

// Exports the transactions one line per detail line and writes the package file into file
// (open for writing). 0, or an error with error set (nothing is written then).
std::int32_t WriteAccountantPackage(CSelection& transactions, const std::string& format, bool useCodes,
                                    CTextFile& file, std::string& error);
