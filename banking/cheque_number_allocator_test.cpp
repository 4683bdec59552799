// The reference-number allocator on the sample's bank accounts: a switch of bank and back
// offers the same number, a typed number sends the offered one back, and "xx" touches nothing.
#include "banking/cheque_number_allocator.h"

#include <gtest/gtest.h>

#include "accounting/reference_numbers.h"
#include "dialogs/sample_books_test_util.h"

namespace {

using banking_test::SampleBooksTest;

class ChequeNumberAllocatorTest : public SampleBooksTest {
 protected:
  static std::string Next(const char* bank) {
    std::string next;
    ReadReferenceSequence(RefCode("CQ"), next, bank);
    return next;
  }
};

TEST_F(ChequeNumberAllocatorTest, NumbersGoBackWhenTheyAreNotUsed) {
  StoreChequeNumber(RefCode("CQ"), "BANK1", "000100");
  StoreChequeNumber(RefCode("CQ"), "BANK2", "000900");
  MChequeNumberAllocator allocator;
  allocator.Bind("CQ");
  std::string shown;
  ASSERT_TRUE(allocator.BankChanged("BANK1", shown));
  EXPECT_EQ(shown, "000100");
  EXPECT_EQ(Next("BANK1"), "000101");
  allocator.BankSwitched(shown, "BANK2", shown);
  EXPECT_EQ(shown, "000900");
  EXPECT_EQ(Next("BANK1"), "000100") << "handed back";
  allocator.BankSwitched(shown, "BANK1", shown);
  EXPECT_EQ(shown, "000100") << "the same number again";
  // The user types another number: the offered one goes back, cancelling gives back nothing more.
  allocator.FieldLeft("777");
  EXPECT_EQ(Next("BANK1"), "000100");
  EXPECT_EQ(allocator.HandBackIfUnchanged("777"), 0);
  EXPECT_EQ(Next("BANK1"), "000100");
  // A number used stays used.
  allocator.BankChanged("BANK1", shown);
  allocator.Commit(shown);
  allocator.HandBackIfUnchanged(shown);
  EXPECT_EQ(Next("BANK1"), "000101");
}

TEST_F(ChequeNumberAllocatorTest, WithoutASequenceNothingIsTouched) {
  MChequeNumberAllocator allocator;
  allocator.Bind(kNoSequence);
  std::string shown = "typed";
  EXPECT_FALSE(allocator.BankChanged("BANK1", shown));
  EXPECT_EQ(shown, "typed");
  EXPECT_EQ(allocator.HandBackIfUnchanged(shown), 0);
  MChequeNumberAllocator unbound;
  EXPECT_FALSE(unbound.BankSwitched(shown, "BANK1", shown));
}

}  // namespace
