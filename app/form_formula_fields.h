// The expression fields of the printed-forms windows (printwin/formula_fields.h) served by
// the list windows: the expression check of edit fields and the Calculation window.
// Installed at start-up by the composition root.
#pragma once

void InstallFormFormulaFields();
