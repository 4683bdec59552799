// The transactions export: the selected transactions with their detail lines as
// tab-separated text in one of two shapes, or as XML (the column layout is
// data/transaction_export_columns.tsv).
//
// Repeating shape (one line per transaction): the 39 transaction columns, 24 columns of the
// lines the user entered ("u." + the detail attribute), 15 further transaction columns and
// 9 columns of the system lines ("s." + attribute). A column of lines holds the value of
// every such line in line order, each followed by GS (0x1D), the last GS dropped; a block of
// line columns that grows past 58,500 bytes ends with "DATA_TOO_LONG". This is the shape
// the default transaction import map reads back.
//
// Line-per-detail shapes (one line per detail line, in line order; the second leaves out
// the system lines): the 39 transaction columns, 11 more, 25 detail columns and six
// summary columns (system line "S", the account's name, category and accountant code, the
// department's classification, the transaction's sequence number).
#pragma once

#include <cstdint>

#include "foundation/types.h"

class CSelection;
class CTextFile;

enum TransactionExportMode : std::uint8_t {
  kTransExportRepeating = 0,
  kTransExportPerLine = 1,
  kTransExportUserLines = 2,
  kTransExportXML = 3,
};

// The choice of the Export Transactions options window: separate records for each detail
// line (with or without system lines), detail lines as repeating fields, or XML. The
// window starts from a mode and ends with one; the shell and the export operation fill the
// struct themselves.
struct TransactionExportOptions {
  bool separateLines = false;
  bool omitSystemLines = false;  // only with separateLines
  bool xml = false;

  static TransactionExportOptions FromMode(std::uint8_t mode);
  std::uint8_t Mode() const;
  // "Omit system lines" is offered exactly while separate lines are chosen.
  bool OmitSystemLinesEnabled() const { return separateLines && !xml; }
};

// Writes the selection's transactions in the mode's shape to the file, which is opened
// when closed and emptied (null: an interactive export, which this program does not
// offer: nothing is written and kExportStopped is returned). 0; kExportPrivilegeErr (api_export.h) without
// the Exporting privilege; kExportStopped after Stop; else the first file error. The file
// is closed on return.
OSErr ExportTransactions(CSelection& selection, CTextFile* file, std::uint8_t mode);
// The transactions of the selected detail lines, one line per detail line (the export of
// the Detail table).
OSErr ExportDetailLines(CSelection& details, CTextFile* file);
