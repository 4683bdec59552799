// Whether an account may become heading only (no new transactions against it): the checks
// the account window runs when its heading-only box is turned on. Main thread.
#pragma once

#include <cstdint>
#include <string>

// "" when the account may be heading only; otherwise the text of the last refusal met
// (in use as a control account, the only account of its system type, a balance or lines,
// in use as a control or default account).
std::string HeadingOnlyRefusal(const std::string& code, std::uint16_t system);
