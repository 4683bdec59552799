// What becomes of a source brought to the records of a table (a file or text dropped or
// pasted on a list window, or named with its table by the shared import operation): an
// XML import file, a bank statement, a chart of accounts, budgets, asset categories for
// the assets plug-in, or records for the table's importer.
//
// The content decides first, unless the source is named *.ofx: a head (the first 59 bytes)
// that begins "<?xml" (after a UTF-8 byte-order mark) or holds "DATA:OFXSGML" is XML-like;
// on the transactions it is a statement when it also holds "<?OFX" or "DATA:OFXSGML",
// elsewhere an XML import. Otherwise the transactions take a statement by its name (*.qif,
// *.ofx, *.qfx, *.qbo, any case) or a head that begins as a QIF file does; Shift held on the
// transactions imports payments on invoices instead, and no statement is looked for. Then
// by table: accounts a chart, ledgers budgets, asset categories the plug-in, and the
// tables with an importer their records, through the import configuration window first
// when the user asks for it (Shift, or the document's setting to ask every time). Any other
// table has no importer: the source is refused ("cannot import here") rather than failing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class ImportRoute {
  kXML,              // ImportXMLFile
  kStatement,        // the bank statement import of the transactions
  kAccounts,         // a chart of accounts
  kBudgets,          // budget figures of the ledgers
  kAssetCategories,  // the assets plug-in's handler "DADerir:DoAssetImport"
  kConfigure,        // the import configuration window, on the table's importer
  kImporter,         // the table's importer, at once
  kNoImporter,       // nothing of this table is imported
};

struct ImportSourceDecision {
  ImportRoute route = ImportRoute::kNoImporter;
  std::int16_t table = -1;  // the table imported into (payments for Shift on transactions)
};

// The bytes of a source's head that decide (a shorter source gives all it has).
constexpr std::size_t kImportSourceHeadBytes = 59;

// name: the source's file name or path ("" for text); head: its first bytes (at least
// kImportSourceHeadBytes when it has them).
ImportSourceDecision DecideImportSource(std::int16_t table, std::string_view name, std::string_view head, bool shift,
                                        bool askEveryTime);

// Whether what reads a source of the route can run its check alone, writing nothing (the
// shared import's check parameter): the tables' importers, a chart of accounts, budgets and
// an XML file (every table of it checked); a statement and asset categories cannot.
bool ImportRouteChecksFirst(ImportRoute route);

// The document's setting that a source brought to a list opens the Import Field Order window
// first, every time (the import settings' bits 0x4 and 0x8). Setting it keeps it in the
// document (the general data of a server document); nothing on one that may not be changed.
bool ImportAsksEveryTime();
void SetImportAsksEveryTime(bool ask);

// The text of a refused source (kNoImporter).
extern const char kCannotImportHere[];
