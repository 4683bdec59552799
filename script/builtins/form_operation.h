// The shared form operation as the layers below the report writer see it: the shell's
// "doform" command and the script built-in DoForm hand it a request; the report writer
// installs the real operation at start-up.
#pragma once

#include <string>

class CNameTable;

struct FormRequest {
  std::string form;    // a name in the Forms plug-in folder, or a path (holding '/')
  std::string format;  // "pdf", "xml", "xml-noremote", "preview", ...
  std::string output;  // the file to write; empty: the device's own choice
  std::string search;  // search expression choosing the records
  CNameTable* variables = nullptr;  // the form's variables (Subject, contactRole, paper ...); not owned
};

// True on success with text the path of the file written; false with text the error.
using FormOperation = bool (*)(const FormRequest& request, std::string& text);

// Installed by the composition root; null until then.
void SetFormOperation(FormOperation operation);
// Runs the installed operation; without one the answer is false with "Not implemented".
bool RunFormOperation(const FormRequest& request, std::string& text);
