// The list panes the window factory makes by type number: the movements, history, item,
// message, transaction, name, job sheet, tax code and bank reconciliation lists and the
// plain record list, each of the class the factory's table names.
#pragma once

void InstallListPaneTypes();
