// The list panes the window factory makes by type number: the movements, history, item,
// message, transaction, name, job, job sheet, asset, asset category, tax code and bank
// reconciliation lists, the choice lists' panes, the debugger's lists and the plain record
// list, each of the class the factory's table names.
#pragma once

void InstallListPaneTypes();
