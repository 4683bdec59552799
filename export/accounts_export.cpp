#include "export/accounts_export.h"

OSErr ExportAccounts(const AccountsExportSettings&) { return noErr; }
