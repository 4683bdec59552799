// The script functions of output (output_builtins.cpp): DoReport, DoForm, Mail,
// WriteToTempFile and SetReportColumnWidth, rows of the scripts' own table. The shell's
// evaluate command offers the first three too, so that a command line runs a report or a
// form and mails it.
#pragma once

class CNameTable;
class CParser;
struct ParameterArray;
struct ScriptValue;

void IntrinsicDoReport(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicDoForm(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicMail(CParser* parser, ParameterArray* args, ScriptValue* result);

// Inserts DoReport, DoForm and Mail into table.
void AddReportFormAndMailFunctions(CNameTable* table);
