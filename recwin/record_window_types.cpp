#include "recwin/record_window_types.h"

#include "recwin/account_window.h"
#include "ui/framework/window_factory.h"

void InstallRecordWindowTypes() {
  RegisterWindowType(0, [] () -> CBureaucrat* { return new CAccountForm; });
}
