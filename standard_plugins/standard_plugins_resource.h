// The standard plug-ins the build made: resource 'PLUG' 128, their archive, and 'Hash'
// 128, its checksum. Only the program that ships links them; the program entry registers
// them at start-up.
#pragma once

void RegisterStandardPluginsResource();
