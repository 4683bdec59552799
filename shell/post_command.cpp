// The "post" command of the command stream: one transaction, named by its sequence number,
// posted through the one posting entry point as the transaction list's Post command does.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "accounting/posting_command.h"
#include "documents/document_hooks.h"
#include "documents/privileges.h"
#include "foundation/object.h"
#include "records/field_numbers.h"
#include "records/privileges.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "shell/command_line_app.h"

bool CShellApp::CommandPost(const AssociativeList& parameters) {
  if (DocumentHooks().IsReadOnly()) {
    Reply(false, "document is read-only", "");
    return true;
  }
  if (!CheckPrivilege(kElectivePostingPrivilege, true)) {
    Reply(false, "privilege violation", "");
    return true;
  }
  const std::string text = parameters.Lookup("seqnum");
  char* end = nullptr;
  const long sequence = std::strtol(text.c_str(), &end, 10);
  Owned<CSelection> selection(NewSelection(kTransactionTable));
  const bool number = !text.empty() && end && *end == 0 && sequence > 0 && sequence <= INT32_MAX;
  if (!number || !selection ||
      selection->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence)) !=
          noErr ||
      selection->Count() == 0) {
    Reply(false, "transaction not found", "");
    return true;
  }
  const bool posted = PostSelectedTransactions(*selection, kPostInteractively, -1);
  Reply(posted, posted ? "" : "not posted", posted ? "OK" : "");
  return true;
}
