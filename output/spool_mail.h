// E-mail of a spool document, job by job: each job (the pages up to an "eject:" marker)
// is replayed into a PDF of its own and mailed to the job's "mailto:" recipient with the
// subject and bodies expanded for the job's transaction or name ("trnseq:", "namecode:"),
// so a batch of statements or invoices reaches each customer separately. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/rect.h"
#include "records/owned_record.h"

class CNameTable;
class CSelection;
class CSpoolFile;

// What the user (or a mail script handler) gave the message.
struct SpoolMail {
  std::string recipients = "null";  // "null": none; each job's "mailto:" replaces them
  std::string subject;
  std::string text;
  std::string html;
  // Set by a caller that can give each name a message of its own: the Mail Attachment
  // window then offers "Separate Emails", and narrowNames (when set) keeps in the names
  // selection only the names being sent to. Not kept between mails.
  bool separatePossible = false;
  std::function<void(CSelection&)> narrowNames;
  bool separate = false;  // out: one message per name, each to its own address
};

struct SpoolMailResult {
  int sent = 0;          // jobs mailed
  int unaddressed = 0;   // jobs without a recipient, not sent
  bool stopped = false;  // the user chose "Stop" after a failure: later jobs were not sent
};

// The base of a mailed PDF's name for a preview title: the text before " @" (when the
// first "@" is at the third character or later, the character before it, the "@" and the
// rest are dropped), made safe as a file name (SanitiseFileName: the characters
// < > : / \ | [ ] ' * $ " and bytes below 32 or above 127 made hyphens, trailing blanks
// removed, "." and ".." refused).
std::string MailAttachmentBaseName(const std::string& title);

// Mails the spool's pages, job by job, from page 1 to the last (ejects are honoured). A
// job without a recipient logs "[ERROR] the spool file didn't contain recipient
// information" and the others still go.
SpoolMailResult EmailSpoolPages(CSpoolFile& spool, const std::string& title, const Rect& paper, const Rect& page,
                                float scale, const SpoolMail& mail);

// The addresses a message to the name with that code goes to under the address choice (a
// contact mask, as the Mail Attachment window's contact popups give it); "" when the name
// is not found or has no address there.
std::string NameMailAddress(const std::string& nameCode, std::uint32_t addressChoice);

// The names a job's subject and bodies are expanded against: a fresh table chained to the
// global names, holding the fields of the transaction with that sequence number and then of
// its name; without a transaction, the fields of the name with that code. The records the
// fields read live as long as the object.
class MailNameTable {
 public:
  MailNameTable(std::uint32_t transactionSequence, const std::string& nameCode);
  ~MailNameTable();
  MailNameTable(const MailNameTable&) = delete;
  MailNameTable& operator=(const MailNameTable&) = delete;

  CNameTable* Table() const { return mNames; }

 private:
  CNameTable* mNames = nullptr;
  OwnedRecord mTransaction;
  OwnedRecord mName;
};
