// The list windows whose classes the program holds, made by OpenListWindow for their table
// (accounts, names, messages) or their Show command (assets, asset categories, detail lines,
// transactions, items), and the merge windows their Merge commands ask in; the other
// tables' lists are the plain tabbed list window.
#pragma once

void InstallListWindowTypes();
