// Journeys of the forms designer's document: File > Page Setup... chooses the printer's
// paper for the layout. A smaller sheet makes the form fit it, and the user is told; a
// larger one keeps the form's size and says that Layout... sizes the form to it. The saved
// layout keeps the paper chosen. The designer's toolbar offers Page Setup too. Signing... in
// the designer first has an untitled layout saved into the custom Forms folder, then opens
// the Signing window on the protected document.
#include <filesystem>
#include <string>

#include "journeys/designer_journey.h"
#include "output/printer_chooser.h"

class FormsDesignerDocumentJourney : public CDesignerJourney {
 protected:
  // Page Setup... in the designer (from the File menu, or the designer's toolbar tool), the
  // paper shown changed to paper and accepted.
  void ChoosePaper(const std::string& shown, const std::string& paper, const std::string& toolbarOf = "") {
    if (toolbarOf.empty())
      Choose({"File", "Page Setup..."});
    else
      Click("Page Setup", toolbarOf);
    ASSERT_TRUE(WaitForWindow("Page Setup")) << Screen();
    Click(shown, "Page Setup");
    Click(paper);
    Click("OK", "Page Setup");
    ASSERT_TRUE(WaitUntilGone("Page Setup")) << Screen();
  }
};

TEST_F(FormsDesignerDocumentJourney, TheFormFitsASmallerPaperAndKeepsItsSizeOnALargerOne) {
  // A form filling an A4 sheet inside margins of 20 across and 21 down.
  FormLayout layout = form_test::Layout("PROD", 555, 800);
  std::string path;
  const std::string designer = StartDesigning("Tall Tag.prod", layout, path);
  ASSERT_FALSE(designer.empty()) << Screen();

  ASSERT_NO_FATAL_FAILURE(ChoosePaper("A4", "A5"));
  ASSERT_TRUE(ShowsText("The page size you have chosen is too small to accommodate the current form size.")) << Screen();
  EXPECT_TRUE(ShowsText("The form size will be adjusted to fit the new page size.")) << Screen();
  Answer("OK");

  ASSERT_NO_FATAL_FAILURE(ChoosePaper("A5", "A3", designer + " •"));  // marked changed
  // The alert wraps its message after "command to".
  ASSERT_TRUE(ShowsText("If you want your form to use the entire page, you need to use the Layout command to", "", true))
      << Screen();
  EXPECT_TRUE(ShowsText("adjust the form size.")) << Screen();
  Answer("OK");
  Keys("ctrl+s");
  ASSERT_NO_FATAL_FAILURE(Exit());

  FormLayout saved;
  ASSERT_NO_FATAL_FAILURE(ReadSaved(path, saved));
  EXPECT_EQ(PrintRecordPaper(LayoutPrintRecord(saved)), "iso_a3_297x420mm");
  // A5 is 420 x 595 points: the form was cut to it and stays so on A3.
  EXPECT_EQ(saved.formWidth, 420 - 40);
  EXPECT_EQ(saved.formHeight, 595 - 42);
}

TEST_F(FormsDesignerDocumentJourney, SigningAnUntitledLayoutSavesItIntoTheCustomFormsFirst) {
  const std::string form = CustomForms() + "/Signed Invoice.invc";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  // The document protected: its master user may sign.
  ASSERT_NO_FATAL_FAILURE(ProtectSample());
  Choose({"File", "New", "Custom Form..."});
  ASSERT_TRUE(WaitForWindow("New Custom Form")) << Screen();
  Click("Invoice/Receipt", "New Custom Form");
  Click("OK", "New Custom Form");
  ASSERT_TRUE(WaitForWindow("Untitled [Invoice/Receipt]")) << Screen();

  Choose({"File", "Signing..."});
  ASSERT_TRUE(ShowsText("Save Form now?")) << Screen();
  EXPECT_TRUE(ShowsText("You should save this form into Brantovale Custom Plug-Ins/Forms in order to sign it", "", true))
      << Screen();
  Answer("Save As");
  ASSERT_TRUE(WaitForWindow("Save Form As:")) << Screen();
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Save Form As:", form));
  ASSERT_TRUE(WaitForWindow("Signed Invoice.invc")) << Screen();
  EXPECT_TRUE(std::filesystem::exists(form));
  EXPECT_FALSE(Shows("Signing")) << "signing waits until the layout is saved";

  // Saved in the custom Forms folder, the layout goes to the Signing window.
  Choose({"File", "Signing..."});
  ASSERT_TRUE(WaitForWindow("Signing")) << Screen();
  EXPECT_TRUE(ShowsText("    Signed Invoice.invc", "Signing")) << Joined("Signing");
  Click("Close", "Signing");
  ASSERT_TRUE(WaitUntilGone("Signing")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}
