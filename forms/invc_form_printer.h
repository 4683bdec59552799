// CINVCFormPrinter: prints a transaction layout ('INVC') once for every transaction of a
// selection - invoices, receipts, quotes, orders and remittance advices. The detail-line
// lists are the selection printer's; this kind adds what belongs to transactions: invoices
// and receipts that are not posted are left out for a user who may not print them, every
// transaction printed is counted as printed, and the output is named by its type and
// reference.
#pragma once

#include <cstdint>
#include <string>

#include "forms/form_printer.h"

class CINVCFormPrinter : public CSelectionFormPrinter {
 public:
  ~CINVCFormPrinter() override;
  // The transaction's fields, its name's as "Name.<field>" and, but for a remittance
  // layout, its addresses as the transaction gives them ("MailingAddress" ...).
  void BindSelection(CSelection* selection) override;
  void EndPrinting() override;
  // Marks the transaction just printed: Printed + 1 and Flags bit 0x20; e-mail counts the
  // message (Emailed + 1) and Printed, without the flag. Nothing for thumbnails, a read-only
  // document or a transaction that cannot be locked.
  void AfterRecord() override;
  // Reads the transaction's name. With a contact mask: the "mailto:" marker of the name's
  // addresses under the mask and the "job:" marker of the output name, for the spool; and
  // e-mailed (separate e-mails), each transaction's form goes to those addresses, a name
  // without one getting no message.
  void NextRecord() override;
  // The "trnseq:" marker of the transaction, by which the preview opens it.
  void WriteRecordLink(MCanvas& canvas) override;
  // The layout's name template; without one "Invoice %s", "Receipt %s" ... by the type.
  std::string GetTitle() override;
  // A job of one transaction is named after it (its output name).
  void SetSingleRecordName(std::string& name) override;

  // The output name of a transaction by its type and reference ("" for a type without one).
  static std::string TitleForType(const std::string& type, const std::string& ourRef);

 protected:
  // Sales invoices and receipts that are not posted print only for a user holding the
  // privilege "Print Unposted Invoices".
  bool AcceptRecord() override;

 private:
  CRecord* mName = nullptr;  // owned, on a selection of its own
};

// Marks the transaction in that slot printed, as the printer does: Printed + 1 and Flags bit
// 0x20; e-mailed: Emailed + 1 and Printed, without the flag. False when it could not be
// locked or written (left as it was).
bool MarkTransactionPrinted(std::int32_t slot, bool emailed);
// The same with the counts and flag given: Printed + printed, Emailed + emailed, and Flags
// bit 0x20 when flag.
bool MarkTransactionPrinted(std::int32_t slot, std::int16_t printed, std::int16_t emailed, bool flag);
