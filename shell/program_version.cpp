#include "shell/program_version.h"

#define BV_VERSION_NUMBER "9.2.3"

const char* ProgramVersionNumber() { return BV_VERSION_NUMBER; }
const char* ProgramVersionText() { return "Brantovale " BV_VERSION_NUMBER; }
