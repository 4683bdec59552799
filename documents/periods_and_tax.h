// The process-wide periods object and tax table of the open document: the accounting
// engine's CPeriods bound to the period table of gGlobal and installed as the document's,
// and its CTaxTab installed as the document's tax table, with the document settings the
// tax table reads taken from gGlobal.
#pragma once

#include "accounting/periods.h"
#include "accounting/tax_table.h"

// Null while no document is open.
extern CPeriods* gPeriods;
extern CTaxTab* gTaxTab;

// Makes both (releasing earlier ones first) and installs them. The tax table is empty
// until CTaxTab::Load; the periods use whatever gGlobal's period table holds. Main thread.
void CreatePeriodsAndTaxTab();
// Uninstalls and releases both; nothing when absent.
void DisposePeriodsAndTaxTab();
