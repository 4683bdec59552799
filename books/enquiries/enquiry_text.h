// The figures of the enquiries as tab-separated text, for the shell's "enquiry" command:
//   kind="account"  code="1000[-DEPT]" or the range type, system, category, classification,
//                   department, pattern; [unposted="1"] [base="1"] [breakdown="Account" |
//                   "Department" | "Category" | "Classification" | "Category 2".."4" |
//                   "Currency" [merge="1"]]; with from and to
//                   (periods) the movements' detail lines instead of the balances grid
//   kind="customer" or "supplier" code="NAME" or find="search" [unposted="1"]
//                   [breakdown="Name field"]
//   kind="item"     code="ITEM" or find="search" [purchases="1"] [unposted="1"]
//                   [breakdown="Product field"]
//   kind="stock"    code="ITEM" [historic="1"] [unposted="1"]
//   kind="history"  code="NAME" [creditor="1"] [payments="1"] [incomplete="1"]
// Each kind asks for its window's privilege. Main thread, a document open.
#pragma once

#include <optional>
#include <string>

class AssociativeList;

// The text, or nothing with error set.
std::optional<std::string> EnquiryText(const AssociativeList& parameters, std::string& error);
