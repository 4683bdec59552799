// LogMessage: the one call through which every part of the system reports. Until the
// log file is opened, lines go to standard error only.
#pragma once

void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
