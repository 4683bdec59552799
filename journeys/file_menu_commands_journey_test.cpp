// Journeys of the File menu's designing and signing commands: New > Custom Form... opens a
// new form of the type chosen in the forms designer, saved among the custom plug-ins;
// Signing... signs it for a user of the protected document (and says what it needs on an
// unprotected one); New > Window Layout... opens the chosen window's layout in the layout
// designer; Manage Services... says which plug-in it needs.
//
// journey: command 12609 "Custom &Form..."
// journey: command 111 "Signing..."
// journey: command 12620 "&Window Layout..."
// journey: command 1011 "&Manage Services..."
#include <filesystem>
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kAlert[] = "Brantovale";
constexpr char kSigning[] = "Signing";

class FileMenuCommandsJourney : public CJourney {
 protected:
  // The alert's texts once the command is chosen, answered OK.
  std::string AlertOf(const std::vector<std::string>& menu) {
    Choose(menu);
    if (!WaitForWindow(kAlert)) return Screen();
    const std::string shown = Joined(kAlert);
    Answer("OK");
    return shown;
  }
};

TEST_F(FileMenuCommandsJourney, ACustomFormIsSavedAmongThePlugInsAndSignedForAUser) {
  const std::string form = DataFolder() + "/Brantovale Custom Plug-Ins/Forms/Journey Invoice.invc";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  // Nobody to sign for until the document has users.
  EXPECT_NE(AlertOf({"File", "Signing..."}).find("User access control required"), std::string::npos) << Screen();

  Choose({"File", "New", "Custom Form..."});
  ASSERT_TRUE(WaitForWindow("New Custom Form")) << Screen();
  Click("Invoice/Receipt", "New Custom Form");
  Click("OK", "New Custom Form");
  ASSERT_TRUE(WaitForWindow("Untitled [Invoice/Receipt]")) << Screen();
  Keys("ctrl+s");
  ASSERT_TRUE(WaitForWindow("Save Form As:")) << Screen();
  EXPECT_TRUE(ShowsText("Brantovale Custom Plug-Ins/Forms", "Save Form As:", true)) << Joined("Save Form As:");
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Save Form As:", form));
  ASSERT_TRUE(WaitForWindow("Journey Invoice.invc")) << Screen();
  CloseWindow("Journey Invoice.invc");
  ASSERT_TRUE(WaitUntilGone("Journey Invoice.invc")) << Screen();
  EXPECT_TRUE(std::filesystem::exists(form));

  // Password Control's protection: its master user Admin is the one user to sign for.
  Choose({"File", "Users and Security..."});
  ASSERT_TRUE(WaitForWindow("Password Control"));
  Click("Password-protect \xE2\x80\x9C" "Duvi Widgets Zint\xE2\x80\x9D");
  Click("Done", "Password Control");
  ASSERT_TRUE(WaitUntilGone("Password Control"));
  Choose({"File", "Signing..."});
  ASSERT_TRUE(WaitForWindow(kSigning)) << Screen();
  constexpr char kRow[] = "    Journey Invoice.invc";  // indented under Forms
  ASSERT_TRUE(ShowsText(kRow, kSigning)) << Joined(kSigning);
  Click(kRow, kSigning);
  Click("Admin", kSigning);
  Click("Check Signature", kSigning);
  ASSERT_TRUE(WaitForWindow(kAlert)) << Screen();
  EXPECT_TRUE(ShowsText("Not signed", kAlert)) << Joined(kAlert);
  Answer("OK");
  Click("Sign", kSigning, 1);  // the button, below the Sign tab
  Click("Check Signature", kSigning);
  ASSERT_TRUE(WaitForWindow(kAlert)) << Screen();
  EXPECT_TRUE(ShowsText("File is signed for use with this document by the following users:", kAlert))
      << Joined(kAlert);
  EXPECT_TRUE(ShowsText("Admin.", kAlert)) << Joined(kAlert);
  Answer("OK");
  Click("Close", kSigning);
  ASSERT_TRUE(WaitUntilGone(kSigning)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

// Window Layout... lists the program's window layouts; Cancel opens none, and the one chosen
// opens in the layout designer.
TEST_F(FileMenuCommandsJourney, WindowLayoutOpensTheChosenLayoutInTheDesigner) {
  constexpr char kChooser[] = "Window Layout";
  constexpr char kDesigner[] = "Custom Window";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Window Layout..."});
  ASSERT_TRUE(WaitForWindow(kChooser)) << Screen();
  EXPECT_TRUE(ShowsText("Choose the window whose layout to edit", kChooser)) << Joined(kChooser);
  Click("Cancel", kChooser);
  ASSERT_TRUE(WaitUntilGone(kChooser)) << Screen();
  EXPECT_FALSE(Shows(kDesigner)) << Screen();

  Choose({"File", "New", "Window Layout..."});
  ASSERT_TRUE(WaitForWindow(kChooser)) << Screen();
  Click("F_CLIPBOARD", kChooser);
  Click("OK", kChooser);
  // The layout's own window, and the designer's window of its settings in front of it.
  ASSERT_TRUE(WaitForWindow("F_CLIPBOARD")) << Screen();
  ASSERT_TRUE(WaitForWindow(kDesigner)) << Screen();
  EXPECT_TRUE(ShowsText("F_CLIPBOARD", kDesigner)) << Joined(kDesigner);
  EXPECT_TRUE(ShowsText("Clipboard", kDesigner)) << Joined(kDesigner);
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

// Manage Services is a plug-in's: without it the user is told which handler is missing.
TEST_F(FileMenuCommandsJourney, ManageServicesSaysWhichPlugInItNeeds) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string shown = AlertOf({"File", "Manage Services..."});
  EXPECT_NE(shown.find("\"Manage Services\" could not run"), std::string::npos) << shown;
  EXPECT_NE(shown.find("__Maint:services"), std::string::npos) << shown;
  ASSERT_NO_FATAL_FAILURE(Exit());
}

}  // namespace
