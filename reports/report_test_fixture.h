// A custom report that uses every kind of record the report file holds: the fixture of
// the file tests and the source of the reader's fuzz seeds.
#pragma once

#include <cstring>

#include "reports/report_document.h"

// Builds a new report on each call, so a test can change its own freely. Parts come first, then
// columns, cells and the report-wide settings.
inline CReportDocument SampleReport() {
  CReportDocument report;
  report.reportFlags = 0x2211;
  CRGPart heading;
  heading.SetSpecText("=`Trial balance for ` + PeriodName");
  heading.partFlags = 0x0001 | 0x0200 | 0x0400 | 0x2000;
  heading.fontStyle = 1;
  heading.alignment = 'C';
  heading.adornment = 0x1 | 0x4 | 0x40 | 0x80;
  heading.subSummary = InitDefaultSubSummary();
  report.parts.push_back(heading);
  CRGPart range;
  range.partKind = kPartAccountRange;
  range.SetRange("1000", "1999");
  report.parts.push_back(range);
  // This loop is closed by the kPartEndFor part below; the line and the accumulator part lie
  // inside it, which gives the nest levels something to count.
  CRGPart loop;
  loop.partKind = kPartForEach;
  loop.SetSpecText("Type = `DI`");
  loop.loopSource = 5;
  loop.loopName = "Inv";
  loop.sortField1 = -3;
  loop.sortDescending2 = 1;
  loop.sortField2 = 4;
  loop.partFlags = 0x4000;
  report.parts.push_back(loop);
  CRGPart line;
  line.partKind = kPartLine;
  line.lineWidth = 1.5f;
  line.lineColour = 0x112233;
  line.partFlags = 0x0008;
  report.parts.push_back(line);
  CRGPart op;
  op.partKind = kPartAccumulatorOp;
  op.SetAccumulatorOp('=', "Net", "Sales - Costs");
  report.parts.push_back(op);
  CRGPart end;
  end.partKind = kPartEndFor;
  report.parts.push_back(end);
  CRGPart chart;
  chart.partKind = kPartChart;
  chart.chartType = 'P';
  // Two rows parted by a carriage return, each a label and a value parted by a tab.
  chart.SetSpecText("A\t1\rB\t2");
  report.parts.push_back(chart);
  // Runs after the last part is added, since a loop and its end must both be in the list for the
  // levels to come out.
  ComputeNestLevels(report.parts);

  CRGColumn code = report.NewColumn();
  code.columnType = 0;
  code.alignment = 'L';
  code.format = -1;
  code.width = -99;
  code.heading = "Code";
  report.columns.push_back(code);
  CRGColumn actual = report.NewColumn();
  actual.columnType = 3;
  actual.heading = "Actual";
  actual.signs = 3;
  actual.numberFlags = 5;
  actual.periodParameter = 99;
  actual.insetLeft = 2;
  actual.insetRight = 3;
  // Four different bytes with the top bit set, so a lost, swapped or sign-changed byte shows when
  // the file is read back.
  actual.reserved1 = 0xDEADBEEF;
  report.columns.push_back(actual);
  CRGColumn ratio = report.NewColumn();
  ratio.columnType = 17;
  ratio.SetCalculation("COL2", '%', "100");
  ratio.accumMode = 1;
  report.columns.push_back(ratio);
  CRGColumn expression = report.NewColumn();
  expression.columnType = 18;
  // A length byte and then the text: "COL2 * 2" has 8 characters, so this count and the one given
  // to memcpy must change together with it.
  expression.formula[0] = 8;
  std::memcpy(expression.formula.data() + 1, "COL2 * 2", 8);
  report.columns.push_back(expression);

  CRGCell cell;
  cell.partNumber = 1;
  cell.columnNumber = 2;
  cell.ident = "Title";
  // Six characters but eight bytes in UTF-8, so counting characters as bytes would show here.
  cell.text = "Résumé";
  cell.hotLink = "[Account:Code=`1000`][Ledger]";
  cell.textColour = "#ff0000";
  cell.format = -1;
  cell.adornment = 0x204;
  cell.ownAdornment = 1;
  cell.extraWidth = 12;
  cell.display = 4;
  cell.numberFlags = 4;
  report.AddCell(cell);
  // The same object is used again: ident, link, colour and the other fields carry over from the
  // first cell, and just the position and the text are new.
  cell.partNumber = 5;
  cell.columnNumber = 1;
  cell.text = "=Net";
  report.AddCell(cell);

  report.params.flags = 0x0071 | 0x0080 | 0x0200 | 0x0800 | 0x1000 | 0x4000;
  report.params.breakdownKind = 2;
  report.params.breakdownCodes = {"SALES", "ADMIN"};
  report.params.destination = 11;
  report.params.shadingInterval = 3;
  report.params.pageBreakBetween = 1;
  report.customControls = {{1, "Include zero", "", "1", ""}, {9, "Prepare", "", "", "on SetupReport\n  beep\nend"}};
  report.description = std::string("Balances of the\rtrading accounts");
  report.fontList = {"Verdana", "DejaVu Sans"};
  // The lengths are given because the data holds zero bytes: built from the literal alone, the
  // first string would lose its final zero and the second, which starts with one, would be empty.
  report.pageSetup = {{MakeFourCharCode("PNAM"), std::string("Office\0", 7)},
                      {MakeFourCharCode("MARG"), std::string("\0\x36\0\x48\0\x36\0\x48", 8)}};
  report.versionText = "2.1";
  return report;
}
