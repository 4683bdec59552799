// The preview's PDF and e-mail output: the proposed PDF name, the whole spool in one PDF,
// and the message prepared by the "__MailForm" script's handlers.
#include "output/preview_output.h"

#include <gtest/gtest.h>

#include <string>

#include "output/canvas.h"
#include "output/pdf_test_util.h"
#include "output/spool_file.h"
#include "script/compiler/script_host_test_util.h"
#include "storage/file_test_util.h"
#include "storage/temp_folder.h"
#include "storage/xml_writer.h"

namespace {

constexpr Rect kLetter{0, 0, 612, 792};

TEST(PreviewOutputTest, ProposedPDFNamesComeFromTheTitle) {
  EXPECT_EQ(ProposedPDFName("Sales @ 1/2/26 10:00"), "Sales.pdf");
  EXPECT_EQ(ProposedPDFName("@x"), "@x.pdf");
  EXPECT_EQ(ProposedPDFName("Profit/Loss"), "Profit-Loss.pdf");
  EXPECT_EQ(ProposedPDFName(std::string(254, 'a')), std::string(254, 'a') + ".");
}

class MailScriptTest : public script_host_test::HostTest {
 protected:
  SpoolMail Prepared(const std::string& source, MailPreparation expected) {
    if (!source.empty()) EXPECT_NE(Load(head, "__MailForm", source), nullptr);
    SpoolMail mail;
    mail.recipients = "kept@c.example";
    mail.subject = "Kept";
    EXPECT_EQ(PrepareMailFromScripts(mail), expected);
    return mail;
  }
};

TEST_F(MailScriptTest, TheMailScriptAddressesTheMessage) {
  const SpoolMail mail = Prepared(
      "on DoMailForm(n)\n  return 1\nend\n"
      "on GetMailParameters\n  return CreateArray(\"to\", \"ann@c.example\", \"subject\", \"Sales\")\nend\n",
      MailPreparation::kReady);
  EXPECT_EQ(mail.recipients, "ann@c.example");
  EXPECT_EQ(mail.subject, "Sales");
  EXPECT_EQ(mail.text, "");
}

TEST_F(MailScriptTest, ARefusalAbandonsAndABadAnswerKeepsTheMessage) {
  Prepared("on DoMailForm(n)\n  return 0\nend\n", MailPreparation::kAbandoned);
  head.DisposeScripts();
  LogRecorder log;
  const SpoolMail mail = Prepared("on DoMailForm(n)\n  return 1\nend\non GetMailParameters\n  return 5\nend\n",
                                  MailPreparation::kReady);
  EXPECT_EQ(mail.recipients, "kept@c.example");
  EXPECT_EQ(log.Count("[ERROR] bad return from __MailForm:DoMailForm"), 1);
  head.DisposeScripts();
  Prepared("", MailPreparation::kNoHandler);
}

TEST(SpoolPdfTest, TheWholeSpoolGoesIntoOnePDFWhateverItsEjects) {
  const std::string path = PrivateTempFolder() + "preview-" + RandomNameSuffix() + ".pdf";
  Owned<CSpoolFile> spool = MakeSpoolFileSpec(nullptr);
  ASSERT_TRUE(spool);
  {
    MCanvas canvas;
    canvas.BeginSpoolDocument(kLetter, kLetter, std::make_unique<XMLWriter>(spool.get()));
    for (int k = 1; k <= 3; ++k) {
      if (k == 1) spool->RecordFirstPageStart();
      canvas.BeginCanvasPage();
      canvas.SpoolWriter()->WriteText("x_meta", "eject:", 6);
      canvas.EndCanvasPage();
      spool->RecordPageEnd();
    }
    canvas.EndCanvasOutput();
    ASSERT_EQ(spool->Flush(), noErr);
  }
  ASSERT_EQ(spool->IndexSpoolPages(), noErr);
  ASSERT_EQ(SaveSpoolAsPDF(*spool, kLetter, kLetter, 1.0f, path), noErr);
  EXPECT_EQ(PdfPages(path), 3);
  EXPECT_FALSE(spool->ignoreEjects);
  std::remove(path.c_str());
  spool->Delete();
}

}  // namespace
