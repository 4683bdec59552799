// The program's own window layouts as the designer edits them. A layout chosen from the
// program's resources is written as "<name>.form" into the program's "Window Layouts" data
// folder, a project of the designer: its "QD Resource Files/Headers/FORM_IDENTS.h" gives the
// layout the id of the window it came from, so saving it registers it under that id in the
// folder's resource script "layouts.rc". At start-up and after every save the program reads
// that script and uses each listed layout in place of its built-in one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "<program data folder>/Window Layouts/", made with its project files when missing.
std::string ProgramLayoutsFolder();

// The program's window layouts: "id\tname\ttitle\n" rows, in id order.
std::vector<std::string> ProgramLayoutRows();

// The designer file of the built-in layout id: written from the program's resource unless
// it is there already (earlier edits are kept). "" when there is no such layout.
std::string ExportProgramLayout(std::int16_t id);

// Registers every layout the folder's resource script lists in place of the built-in one;
// the number registered. A listed file that is missing or not a layout is passed over.
int InstallProgramLayouts();
