// The guard around strftime for format texts that users write in scripts: a format with
// an invalid conversion is logged as an error and fails (0 bytes written, errno EINVAL)
// instead of giving unforeseen output. Any thread may call it.
#pragma once

#include <cstddef>
#include <ctime>

// Logs "[ERROR] invalid parameter to strftime"; called for every refused format.
void StrftimeInvalidParameter();

// True when every '%' of format starts a conversion that CheckedStrftime accepts: an
// optional '#' flag and one of aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ%.
bool IsValidStrftimeFormat(const char* format);

// strftime of a user-supplied format: a null buffer, size 0, a null format or time, or
// an invalid conversion calls StrftimeInvalidParameter and returns 0.
std::size_t CheckedStrftime(char* buffer, std::size_t size, const char* format, const std::tm* time);
