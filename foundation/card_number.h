// Card numbers as the program may show or keep them: never whole, only the last four digits.
#pragma once

#include <string>

// "****" and the number's last four digits; a text of four digits or fewer (a masked
// number among them) is returned as it is.
std::string MaskedCardNumber(const std::string& number);
