// CAccountantExport: the modal window "Accountant's Export" (FORM 14153 "F_ACCNTEX"), File >
// Accountant's Export... It hands the books to an accountant: the first format is a backup of
// the whole document (Continue goes on to Save a Backup As); the others are the accountant
// package formats and the custom accountant exports, written from the posted transactions of
// a period range (all banks, or those with a line on one bank account), optionally with the
// accountant's GL codes, through the program's export operation. "Send as Email" then mails
// the file (after a reminder of how to get into a backed-up document). The chosen format and
// the GL-codes option are remembered in the document. A failed export keeps the window open.
// Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

constexpr std::int16_t kAccountantExportForm = 14153;

class CAccountantExport : public CForm {
 public:
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  const std::vector<std::string>& Formats() const { return mFormats; }
  // The file the export wrote ("" until Continue wrote one).
  const std::string& Written() const { return mWritten; }

 private:
  void ShowForFormat();
  std::int16_t ChosenPeriod(std::int16_t item);
  bool Export();

  std::vector<std::string> mFormats;  // the popup's names after the backup and separator
  std::vector<std::string> mBanks;    // the bank popup's codes; "All" follows them
  std::string mWritten;
  std::string* mResult = nullptr;  // the opener's: the file written
};

// The export settings of the window's choices as the export operation's format text:
// "accountant:<format>;from=<period>;to=<period>[;bank=<code>][;codes=1]".
std::string AccountantExportFormatText(const std::string& format, std::int16_t from, std::int16_t to,
                                       const std::string& bank, bool useCodes);

// The subject of the e-mail that takes the export to the accountant: "Accounts for <company>
// in <format> format" for a backup (no periods), else with the period range after the company.
std::string AccountantExportSubject(const std::string& company, const std::string& format, const std::string& from,
                                    const std::string& to);
// "Send as Email": the user addresses the message (subject given, text "Please see attached
// file...") in the Mail Attachment window and it goes with the file; true when it went.
bool SendAccountantExport(const std::string& path, const std::string& subject);

// Opens the window modally; the file written ("" when none). A run without windows answers "".
std::string RunAccountantExportWindow();
