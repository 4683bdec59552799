// The built-in bank payment-file formats: one row per format (its name, the document
// country type it belongs to, and its five steps), read once from the table compiled in.
#pragma once

#include <string>
#include <vector>

#include "export/payment_file_protocol.h"

struct PaymentFormat {
  std::string name;
  int country = 0;  // 0 New Zealand, 1 Australia
  PaymentStep hello = nullptr;
  PaymentStep header = nullptr;
  PaymentStep payment = nullptr;
  PaymentStep trailer = nullptr;
  PaymentStep goodbye = nullptr;
};

// Every built-in format, in table order.
const std::vector<PaymentFormat>& PaymentFormats();
// The names of the formats of a country type, in table order.
std::vector<std::string> PaymentFormatNames(int country);
// The first format of the country whose name equals name ignoring ASCII letter case; null.
const PaymentFormat* FindPaymentFormat(int country, const std::string& name);
// The step that does nothing and answers 0.
std::int32_t EmptyPaymentStep(PaymentFileContext* context, void* info);
