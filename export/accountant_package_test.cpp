// The accountant package files from a hand-made transactions export (the columns the reader
// takes, one line per detail line): APS, Solution 6 MAS 4.1 and 5.1 and POST.IM byte for
// byte, the reader's cleaning and dates, the accountant's codes, and the reader's refusals.
#include "export/accountant_package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Line {
  std::string ourRef, date, type, description, contra, account, lineDescription, debit, credit, tax, system,
      accountant, sequence;
};

std::string ExportText(const std::vector<Line>& lines) {
  std::string text = "OurRef\tTransDate\theader line\r\n";
  for (const Line& l : lines) {
    std::vector<std::string> cols(81);
    cols[0] = l.ourRef, cols[1] = l.date, cols[3] = l.type, cols[7] = l.description, cols[10] = l.contra;
    cols[50] = l.account, cols[52] = l.lineDescription, cols[54] = l.debit, cols[55] = l.credit, cols[57] = l.tax;
    cols[75] = l.system, cols[79] = l.accountant, cols[80] = l.sequence;
    for (std::size_t i = 0; i < cols.size(); ++i) text += (i ? "\t" : "") + cols[i];
    text += "\r\n";
  }
  return text;
}

// A payment of rent with its tax and bank lines, and a sales invoice of 27+ characters.
const std::vector<Line>& Book() {
  static const std::vector<Line> lines = {
      {"RENT01", "30 Jun 25", "CP", "Warehouse \"rent\", June", "BANK", "6000", "", "1800.00", "0", "270.00", "",
       "A6000", "12"},
      {"RENT01", "30 Jun 25", "CP", "Warehouse \"rent\", June", "BANK", "GST", "", "270.00", "0", "0", "S", "A2200",
       "12"},
      {"RENT01", "30 Jun 25", "CP", "Warehouse \"rent\", June", "BANK", "BANK", "", "0", "2070.00", "0", "S", "A1000",
       "12"},
      {"INV1001", "1/1/89", "DI", "Widgets", "ACCREC", "4000", "Widgets for a customer named at length", "0",
       "2500.00", "375.00", "", "A4000", "13"},
  };
  return lines;
}

std::string Convert(const std::string& format, bool codes, std::int32_t expected = 0) {
  std::string out;
  EXPECT_EQ(ConvertToAccountantPackage(ExportText(Book()), format, codes, out), expected) << format;
  return out;
}

TEST(AccountantPackage, APSLeavesOutSystemLines) {
  // Payment: kind 2, tax as it is; invoice: kind 1, tax negated. Quotes made single,
  // commas dropped, fields cut to 27 characters, 1/1/89 read as 2089.
  EXPECT_EQ(Convert("APS", false),
            "A, \"\",\"\", \"\"\r\n"
            "B,\"30/06/2025\",0,\"12\",\"6000\",2070.00,\"Warehouse 'rent' June\",\"2\",270.00,0.00\r\n"
            "B,\"01/01/2089\",50,\"13\",\"4000\",-2875.00,\"Widgets for a customer name\",\"1\",-375.00,0.00\r\n"
            "C,2,2070.00,-2875.00,0.00\r\n"
            "Z, End of file\r\n");
  EXPECT_EQ(AccountantFormatFileName("aps"), "APS.txt");
}

TEST(AccountantPackage, SolutionSixFormsKeepSystemLines) {
  const std::string lines = "30/06/2025,Pay,,12,6000,1800.00,,Warehouse 'rent' June,BANK\r\n"
                            "30/06/2025,Pay,,12,GST,270.00,,Warehouse 'rent' June,BANK\r\n"
                            "30/06/2025,Pay,,12,BANK,-2070.00,,Warehouse 'rent' June,%s\r\n"
                            "01/01/2089,Jnl,,13,4000,-2500.00,,Widgets for a customer name,ACCREC\r\n";
  char mas41[1024], mas51[1024];
  std::snprintf(mas41, sizeof mas41, lines.c_str(), "BANK");
  std::snprintf(mas51, sizeof mas51, lines.c_str(), "");
  EXPECT_EQ(Convert("Solution 6", false), std::string("v1.01 Data from Brantovale 3.x for MAS4.1a\r\n") + mas41);
  EXPECT_EQ(Convert("Solution 6 MAS5.1", false), std::string("v1.0 Data from Brantovale 3.x for MAS5.1a\r\n") + mas51);
  // POST.IM: the check text on the first line only (3 x the digit sum of 1800: 27).
  EXPECT_EQ(Convert("Solution 6 POST.IM", false),
            "30/06/2025,P,,RENT01,6000,1800.00,,Warehouse 'rent' June,12<<m,727\r\n"
            "30/06/2025,P,,RENT01,GST,270.00,,Warehouse 'rent' June,12<<m\r\n"
            "30/06/2025,P,,RENT01,BANK,-2070.00,,Warehouse 'rent' June,12<<c\r\n"
            "01/01/2089,J,,INV1001,4000,-2500.00,,Widgets for a customer name,13<<m\r\n");
}

TEST(AccountantPackage, AccountantsCodesReplaceAccountsAndContras) {
  // The pool holds the system lines' accounts: BANK's contra becomes A1000.
  const std::string out = Convert("Solution 6", true);
  EXPECT_NE(out.find("30/06/2025,Pay,,12,A6000,1800.00,,Warehouse 'rent' June,A1000\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("01/01/2089,Jnl,,13,A4000,-2500.00,,Widgets for a customer name,ACCREC\r\n"), std::string::npos);

  std::vector<Line> missing = Book();
  missing[3].accountant.clear();
  std::string text;
  EXPECT_EQ(ConvertToAccountantPackage(ExportText(missing), "APS", true, text), -6);
  EXPECT_EQ(ConvertToAccountantPackage(ExportText(missing), "APS", false, text), 0);
}

TEST(AccountantPackage, DatesAndRefusals) {
  for (const char* date : {"30 Jun 25", "30/06/2025", "30-6-25", "30 june 2025"}) {
    std::vector<Line> one = {Book()[0]};
    one[0].date = date;
    std::string converted;
    ASSERT_EQ(ConvertToAccountantPackage(ExportText(one), "Solution 6 MAS5.1", false, converted), 0);
    EXPECT_NE(converted.find("\r\n30/06/2025,"), std::string::npos) << date;
  }
  std::string out;
  // A document whose dates are written month first.
  std::vector<Line> us = {Book()[0]};
  us[0].date = "06/30/25";
  ASSERT_EQ(ConvertToAccountantPackage(ExportText(us), "Solution 6 MAS5.1", false, out, true), 0);
  EXPECT_NE(out.find("\r\n30/06/2025,"), std::string::npos) << out;

  std::string wide = "header\r\n";
  for (int i = 0; i < 101; ++i) wide += "x\t";
  wide += "\r\n";
  EXPECT_EQ(ConvertToAccountantPackage(wide, "APS", false, out), -1);
  EXPECT_EQ(ConvertToAccountantPackage("header\r\n" + std::string(6000, 'x') + "\r\n", "APS", false, out), 0);
  std::string longLine = "header\r\n";
  for (int i = 0; i < 99; ++i) longLine += std::string(60, 'y') + "\t";
  EXPECT_EQ(ConvertToAccountantPackage(longLine + "\r\n", "APS", false, out), 0);
  EXPECT_EQ(ConvertToAccountantPackage("", "NoSuch", false, out), 3);
}

}  // namespace
