#include "admin/document_diagnostics.h"

#include "admin/database_structure_checks.h"
#include "admin/diagnostic_feedback.h"
#include "admin/ledger_integrity_check.h"
#include "admin/transaction_integrity_check.h"
#include "storage/file_system.h"

std::string RunDocumentDiagnostics(bool localDocument) {
  std::string text;
  CDiagnosticFeedback feedback(&text);
  if (localDocument && gFileSys) {
    WalkBlocks(feedback, *gFileSys);
    CheckIndexes(feedback, *gFileSys);
  }
  CheckChartStructure(feedback);
  CrossCheckTransactions(feedback);
  return text;
}
