#include "output/spool_mail.h"

#include <unistd.h>

#include <vector>

#include "documents/document_hooks.h"
#include "documents/document_open.h"
#include "foundation/log.h"
#include "foundation/name_utils.h"
#include "foundation/pstring.h"
#include "output/mail_sending.h"
#include "output/pdf_device.h"
#include "output/spool_file.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/record_fields.h"
#include "script/name_table.h"
#include "script/parser.h"

namespace {

// The record of the table whose text field holds value, alone in its selection; null when
// none or several do.
OwnedRecord FindByText(std::int16_t table, std::int16_t field, const std::string& value) {
  OwnedRecord record = NewRecordOnSelection(table);
  std::vector<unsigned char> stored(256, 0);
  stored[0] = std::uint8_t(std::min<std::size_t>(value.size(), 255));
  std::copy_n(value.data(), stored[0], stored.begin() + 1);
  record->Selection()->SearchField(kSearchNew, field, kRelationEqual, stored.data(), nullptr);
  if (record->Selection()->Count() != 1 || !record->LoadAt(0)) return nullptr;
  return record;
}

std::string FieldText(CRecord& record, std::int16_t field) {
  Str255 text;
  record.GetFieldText(field, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

}  // namespace

std::string MailAttachmentBaseName(const std::string& title) {
  std::string name = title;
  const std::size_t at = name.find('@');
  if (at != std::string::npos && at >= 2) name.erase(at - 1);
  Str255 safe;
  StringToPStr(name, safe);
  SanitiseFileName(safe);
  return PStrToString(safe);
}

std::string NameMailAddress(const std::string& nameCode, std::uint32_t addressChoice) {
  if (nameCode.empty()) return {};
  OwnedRecord found = FindByText(kNameTable, NameFields::Code, nameCode);
  auto* name = dynamic_cast<CName*>(found.get());
  const std::string addresses = name ? name->ContactEmails(addressChoice) : std::string();
  return addresses.find('@') == std::string::npos ? std::string() : addresses;
}

MailNameTable::MailNameTable(std::uint32_t transactionSequence, const std::string& nameCode) {
  mNames = new CNameTable(gNameTable, "MailMerge");
  std::string code = nameCode;
  if (transactionSequence != 0) {
    OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
    if (transaction->Selection()->LoadBySequenceNumber(transactionSequence, nullptr, transaction.get())) {
      AddRecordFields(mNames, transaction.get(), kBothFieldNames, false, nullptr);
      code = FieldText(*transaction, TransactionFields::NameCode);
      mTransaction = std::move(transaction);
    }
  }
  if (!code.empty()) {
    mName = FindByText(kNameTable, NameFields::Code, code);
    if (mName) AddRecordFields(mNames, mName.get(), kBothFieldNames, false, nullptr);
  }
}

MailNameTable::~MailNameTable() { mNames->DisposeAll(); }

SpoolMailResult EmailSpoolPages(CSpoolFile& spool, const std::string& title, const Rect& paper, const Rect& page,
                                float scale, const SpoolMail& mail) {
  SpoolMailResult result;
  // The mail's recipients, until a job's own "mailto:" replaces them; each goes with its job.
  std::string recipients = mail.recipients;
  const std::string baseName = MailAttachmentBaseName(title);
  for (std::int32_t first = 1; first <= spool.PageCount();) {
    std::string pdf = MakePdfFileSpec(false, baseName.empty() ? "Output" : baseName);
    if (pdf.empty()) {
      LogMessage("[ERROR] no PDF file could be made for the e-mail");
      break;
    }
    std::string jobName;
    const std::int32_t before = first;
    if (spool.Replay(paper, page, scale, pdf, first, spool.PageCount(), &jobName) != 0 || first <= before) {
      ::unlink(pdf.c_str());
      break;
    }
    if (spool.recipient) recipients = *spool.recipient;
    if (recipients == "null") {
      LogMessage("[ERROR] the spool file didn't contain recipient information");
      ::unlink(pdf.c_str());
      ++result.unaddressed;
      continue;
    }
    std::string subject = mail.subject, text = mail.text, html = mail.html;
    std::unique_ptr<MailNameTable> names;
    const bool documentOpen = LocalDocumentIsOpen() || DocumentHooks().IsServerClient();
    if (documentOpen && (subject.find("<<") != std::string::npos || text.find("<<") != std::string::npos))
      names = std::make_unique<MailNameTable>(spool.transactionSequence, spool.nameCode);
    CNameTable* table = names ? names->Table() : nullptr;
    if (names) {
      subject = ExpandTemplateText(subject, table, false);
      text = ExpandTemplateText(text, table, false);
    }
    html = ExpandTemplateText(html, table, true);
    const MailOutcome outcome = SendMail({recipients, pdf, subject, jobName, text, html});
    recipients = "null";
    ::unlink(pdf.c_str());
    if (outcome == MailOutcome::kSent) ++result.sent;
    if (outcome == MailOutcome::kStopped) {
      result.stopped = true;
      break;
    }
  }
  return result;
}
