// Which open record windows use a code: the record services' AnyRecordWindowOpen answered
// from the windows on the desktop. Record classes ask it before a delete (a record shown in
// a window is in use), record windows before they let a code be changed, and the script
// functions that change codes before they do. Installed by the composition root over the
// list layer's record services. Main thread.
#pragma once

#include <cstdint>

#include "dialogs/code_cache.h"

// The FORMs whose windows are asked (statement coding, transaction, item, account, name,
// job and job sheet item windows). For tax rates any one of the transaction, item, account
// and name windows being open is enough: their tax popups may show any code.
class CRecordWindowServices : public CListRecordServices {
 public:
  // True when a window of those FORMs other than leaveOut (a window, or the record object a
  // window shows) says it refers to the code of the table; false in a run without windows.
  bool AnyRecordWindowOpen(std::int16_t table, ConstStr255Param code, const void* leaveOut) override;
};

void InstallRecordWindowServices();
