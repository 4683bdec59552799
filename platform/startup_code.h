// Code that every start runs once (the composition root's installs and the hook setters
// they call). The linker keeps the .text.startup sections together, beside the static
// initialisers, so that a start maps a few pages of code for them instead of one page
// around each, spread over the whole program.
#pragma once

#define BV_STARTUP_CODE [[gnu::section(".text.startup")]]
