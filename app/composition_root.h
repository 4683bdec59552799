// The composition root: every process-wide service of the program is installed here, once,
// at start-up, before the command line is read. The services of an open document are the
// document layer's, installed as it opens and removed as it closes.
#pragma once

void InstallProgramServices();
