// Opening report documents in windows: File > New > Report opens the designer on a new
// report; opening a custom report file (".crep" or ".srep") opens the designer on it, or
// brings forward the designer that already shows it. Main thread.
#pragma once

#include <string>
#include <vector>

class CRGForm;

// A designer on a new report (one part, one column, "Untitled Report"); null when the
// window could not be made.
CRGForm* OpenNewReportWindow();
// The designer of the report file: the open one brought to the front, or a new one; null
// (after the alert) when the file is missing (-43) or would not read.
CRGForm* OpenReportDocumentWindow(const std::string& path);
// The open designer of the file, if any.
CRGForm* FindReportDocumentWindow(const std::string& path);
// The designers open now, oldest first.
const std::vector<CRGForm*>& OpenReportWindows();
