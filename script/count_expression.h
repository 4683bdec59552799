// The number a counter's expression gives (the count of a pseudo selection, records/
// selection.h), worked out by the expression language over the global names.
#pragma once

// Installs the expression language as the evaluator of counters' expressions. Start-up.
void InstallScriptCountExpression();
// The value of the expression as a number; false when it does not parse or is no number.
bool EvaluateCountExpression(const char* text, double* value);
