// The program's version as the command line, the shell's "version" command and the banner
// show it. The one place the number is written.
#pragma once

// "9.2.3".
const char* ProgramVersionNumber();
// "Brantovale 9.2.3".
const char* ProgramVersionText();
