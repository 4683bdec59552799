/*
 * Joins name and version at compile time; BV_VERSION must be a string literal.
 */
#include "app/program_version.h"

#ifndef BV_VERSION
#define BV_VERSION "0.1.0"
#endif

const char* ProgramVersionText() { return "Brantovale " BV_VERSION; }
