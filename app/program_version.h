// The program's name and version as the command line and the about box show them.
#pragma once

const char* ProgramVersionText();
