// The payment-format table's choices by country, and the published sample format's steps.
#include "export/payment_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/types.h"

namespace {

// The vectors are compared whole, so this fixes the table order as well as the names. Country 13
// has no rows and must give an empty list.
TEST(PaymentFormats, EachCountryHasItsOwnFormats) {
  EXPECT_EQ(PaymentFormatNames(0), (std::vector<std::string>{"ASB FastNet", "National DirectLink", "ANZ Direct",
                                                             "BNZ Cash Management", "WestPac DeskBank",
                                                             "TSB Bank Access", "Kiwibank"}));
  EXPECT_EQ(PaymentFormatNames(1), (std::vector<std::string>{"ABA balanced", "ABA non balanced"}));
  EXPECT_TRUE(PaymentFormatNames(13).empty());
  // Lower case still finds the name, but only under its own country: the same bank asked for under
  // country 1 gives null.
  ASSERT_NE(FindPaymentFormat(0, "kiwibank"), nullptr);
  EXPECT_EQ(FindPaymentFormat(1, "Kiwibank"), nullptr);
  EXPECT_EQ(FindPaymentFormat(1, "ABA balanced")->hello, FindPaymentFormat(1, "ABA non balanced")->hello);
  for (const PaymentFormat& format : PaymentFormats()) EXPECT_EQ(format.goodbye, &EmptyPaymentStep) << format.name;
}

// Plays the caller's part: it supplies the buffers, runs the steps in order and collects the line
// after each one.
TEST(PaymentFormats, SampleFormatWritesLinesEndedByLineFeed) {
  Str255 fileName = {0};
  Str255 account = {0};
  char line[kPaymentLineBufferSize];
  PaymentFileContext context{};
  context.size = sizeof context;
  context.fileName = fileName;
  context.line = line;
  context.ourAccount = account;
  EXPECT_EQ(Hello(&context, nullptr), 0);
  // The file name is a Pascal string: byte 0 holds the length and the text starts at byte 1.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(fileName + 1), fileName[0]), "Yet another bank format.xyz");
  std::string file;
  auto take = [&] {
    // The line is taken by its length and not as a terminated string, so lineLength alone decides
    // how much of the buffer counts.
    file.append(line, std::size_t(context.lineLength));
    context.lineLength = 0;
  };
  WriteHeader(&context, nullptr);
  take();
  PaymentInfo info{};
  info.size = sizeof info;
  info.amount = 12.5;
  WritePayment(&context, &info);
  take();
  WriteTrailer(&context, nullptr);
  take();
  EXPECT_EQ(Goodbye(&context, nullptr), 0);
  EXPECT_EQ(file, "This is the header\nHere's a payment line $12.500000\nThis is the trailer\n");
}

}  // namespace
