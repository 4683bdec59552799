// The script functions of lists while a form prints: SubTotal (a column's total of the rows
// printed so far), ExpandList (the values of an expression over the rows of a list of the
// section) and ExpandDetail (over the rows of the form kind's own records). The form printer
// puts them into its record table for the length of a print.
#pragma once

class CNameTable;

void AddFormListFunctions(CNameTable* table);
