// The New Zealand bank payment-file formats (ASB FastNet, National DirectLink, ANZ Direct,
// BNZ Cash Management, Kiwibank, WestPac DeskBank, TSB Bank Access) as steps of the
// payment-file protocol, found by their names in the payment-format table.
#pragma once

#include <string_view>

#include "export/payment_file_protocol.h"

// The step of that name; null when it is none of these formats' steps.
PaymentStep NZBankFileStep(std::string_view name);
