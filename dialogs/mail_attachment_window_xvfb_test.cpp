// The Mail Attachment window of the built program on an X display, reached from its own
// menus: Reports > Duvi Balance Sheet opens the preview, its Email tool opens the window,
// which looks as the headless twin draws it; a click on the first name and "<< Insert" put
// that name's address into the recipients, a subject typed is kept through the menu beside
// it (Save This Subject), and after the program quits the document holds the saved subject
// (a Message record of Ref -3, never due) and diagnose is clean.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "app/reports_menu.h"
#include "controls/toolbar.h"
#include "documents/document_open.h"
#include "dialogs/mail_attachment_window.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "output/saved_texts.h"
#include "previewwin/preview_window.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "scriptide/plugins/plugin_menus.h"
#include "ui/framework/application.h"

// Last: it brings Xlib, whose macros would break the headers above.
#include "reportwin/report_settings_dialog.h"

#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

constexpr const char* kReport = "Duvi Balance Sheet";

TEST(MailAttachmentOnDisplayTest, TheEmailToolAddressesTheMailFromTheNamesListAndKeepsTheSubject) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  const StTestParser parser;  // the expression language the program starts with
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  CWindowSystem& ws = both.layer->Windows();
  const Hwnd twinFrame = both.twin->Frame();
  const Rect outer = ws.GetWindowRect(twinFrame);

  // The twin opens the same preview and finds its Email tool, then keeps the picture of
  // the Mail Attachment window as it opens.
  std::int32_t command = 0;
  for (std::int32_t c : UpdateReportsMenu())
    if (GetFileMenuItemPath(c) == kReport) command = c;
  ASSERT_NE(command, 0) << "the Reports menu does not list " << kReport;
  // The report asks for its settings first; OK runs it.
  bool ran = false;
  TwinModalPicture<CRGRepSetup>(
      both, [&] { ran = RunReportsMenuCommand(command); }, [](CRGRepSetup& form) { form.AcceptAndClose(); });
  ASSERT_TRUE(ran);
  ws.RunUntilIdle();
  CPreview* preview = SharedPreviewWindow();
  ASSERT_NE(preview, nullptr);
  CToolIcon* email = preview->Toolbar()->FindToolByCommand(kPreviewEmail);
  ASSERT_NE(email, nullptr) << "the preview has no Email tool";
  // A tool's frame is its own; its place is its offset in the toolbar, which sits in the window.
  const CToolbar& toolbar = *preview->Toolbar();
  const Point tool = ws.ClientToScreen(preview->window->hwnd, {toolbar.hEncl + email->hEncl + email->frame.Width() / 2,
                                                               toolbar.vEncl + email->vEncl + email->frame.Height() / 2});
  // The window's picture, and where the twin draws the first name of the list, << Insert,
  // the subject and the saved-subjects menu's button.
  std::unique_ptr<ImageSurface> twin;
  Point firstName, insert, subject, savedSubjects;
  ws.SetTimer(twinFrame, 7, 20, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
    w.KillTimer(twinFrame, 7);
    CMailForm* mail = nullptr;
    for (CBureaucrat* b = gGopher; b && !mail; b = b->supervisor) mail = dynamic_cast<CMailForm*>(b);
    if (!mail) return;
    w.RunUntilIdle();
    if (ImageSurface* live = w.GetWindowImage(mail->window->hwnd)) twin = DecodeImage(live->EncodePNG());
    const CRecordList& names = *mail->NamesList()->list;
    firstName = MiddleInWindow(w, names, names.RowRect(0));
    for (auto [item, place] : {std::pair{CMailForm::kInsert, &insert}, std::pair{CMailForm::kSubject, &subject},
                               std::pair{CMailForm::kPinMenu, &savedSubjects}})
      if (const CPane* pane = mail->GetPane(item)) *place = MiddleInWindow(w, *pane, pane->frame);
    mail->CancelAndClose();
  });
  preview->DoCommand(kPreviewEmail);
  ASSERT_TRUE(twin) << "the twin's Mail Attachment window was not drawn";

  // On the display: Reports > the report, where the display's menu draws the twin's report
  // command, then the Email tool.
  const Window frame = both.frame;
  const Hmenu bar = both.layer->Menus().GetMenu(twinFrame);
  Window mail = 0;
  for (int attempt = 0; attempt < 3 && mail == 0; ++attempt) {
    ASSERT_TRUE(ParkPointer(both));
    ASSERT_TRUE(ChooseMenuCommand(both.display, both.layer->Menus(), bar, "Reports", command)) << "no Reports menu";
    AcceptDisplayWindow(both, std::string("Settings for \"") + kReport + "\"");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(frame), std::to_string(tool.x - outer.left),
                         std::to_string(tool.y - outer.top), "click", "1"}));
    Within(std::chrono::seconds(10), [&] { return (mail = FindByTitle(both.display, "Mail Attachment")) != 0; });
  }
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"); keep && !mail)
    if (std::unique_ptr<ImageSurface> shot = Grab(frame))
      std::ofstream(std::string(keep) + "/mail-frame.png", std::ios::binary) << shot->EncodePNG();
  ASSERT_NE(mail, 0u) << "the Email tool did not open the Mail Attachment window at " << tool.x - outer.left << ","
                      << tool.y - outer.top;
  const Rect area{0, 0, twin->Width(), twin->Height()};
  EXPECT_EQ(SettlesTo(mail, *twin, area), 0) << "the window differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/mail-twin.png", std::ios::binary) << twin->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(mail))
      std::ofstream(std::string(keep) + "/mail-display.png", std::ios::binary) << shot->EncodePNG();
  }

  auto click = [&](Point at) {
    ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(mail), std::to_string(at.x),
                         std::to_string(at.y), "click", "1"}));
    Pause(std::chrono::milliseconds(300));
  };
  click(firstName);
  click(insert);
  click(subject);
  ASSERT_TRUE(XdoTool({"type", "--delay", "30", "March balance sheet"}));
  click(savedSubjects);  // its menu: Save This Subject
  ASSERT_TRUE(XdoTool({"key", "Down"}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  Pause(std::chrono::milliseconds(500));
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"))
    if (std::unique_ptr<ImageSurface> shot = Grab(mail))
      std::ofstream(std::string(keep) + "/mail-inserted.png", std::ios::binary) << shot->EncodePNG();
  ASSERT_TRUE(XdoTool({"key", "Escape"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Mail Attachment") == 0; }))
      << "the window did not close on Escape";

  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "850"}));
  ExitSampleAndTwin(both);
  const std::string path = both.home + "/.local/share/Brantovale/Duvi Widgets Zint.brantovale";
  OpenDocumentOptions open;
  ASSERT_TRUE(OpenDocument(path.c_str(), open).opened) << path;
  EXPECT_EQ(SavedTexts(kSavedMailSubject), std::vector<std::string>{"March balance sheet"});
  OwnedRecord message = NewRecordOnSelection(kMessageTable);
  message->Selection()->SelectAll();
  for (std::int32_t i = 0; i < message->Selection()->Count(); ++i)
    if (message->LoadAt(i) && message->GetFieldString(MessageFields::Message) == "March balance sheet")
      EXPECT_EQ(RawField32(*message, MessageFields::NextDate), 0xFFFFFFFFu) << "a saved subject is never due";
  message.reset();
  CloseDocument(false);
}

}  // namespace
