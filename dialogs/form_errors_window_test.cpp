// The Errors window on the headless host: the rows of a test-built layout whose expressions
// do not evaluate, as the form printer collects them; Open Form enabled by one chosen row,
// and going to its object by opening the layout file; "Show" for the designer's own window;
// no button when there is nowhere to go; and the window as it looks.
#include "dialogs/form_errors_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "controls/form_items.h"
#include "dialogs/rollback_window.h"
#include "forms/form_print_test_util.h"
#include "forms/form_printer.h"
#include "output/output_device.h"
#include "storage/temp_folder.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

using Item = CFormErrors::Item;

TEST(FormErrorRowsTest, TheObjectNumberLeadsTheRow) {
  const struct {
    const char* row;
    std::int16_t object;
  } cases[] = {
      {"Object 7, Unknown identifier", 7},
      {"Object 12,", 12},
      {"Object 3", 3},
      {"Object x, what", 0},
      {"Object 4x, what", 0},
      {"Report cell 2, error", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorObjectNumber(c.row), c.object) << c.row;
}

// The files queued to open, each with the object to select.
std::vector<std::pair<std::string, std::int16_t>> sOpened;
using Opened = std::vector<std::pair<std::string, std::int16_t>>;

class FormErrorsWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    sOpened.clear();
    SetOpenFileQueue([](const FileToOpen& file) { sOpened.emplace_back(file.path, file.objectToSelect); });
  }
  void TearDown() override {
    SetOpenFileQueue(nullptr);
    FrameworkTest::TearDown();
  }
  // The window's answer: the object Open Form went to.
  std::int16_t Show(const FormErrorsRequest& request, const std::function<void(CFormErrors&)>& act, int key) {
    std::int16_t answer = -1;
    RunAnswering<CFormErrors>(act, key, [&] {
      answer = ShowFormErrors(request);
      return true;
    });
    return answer;
  }
  // A click on a row of the list (0-based); clicks: 2 for a double click.
  static void ClickRow(CFormErrors& form, std::int32_t row, std::int16_t clicks = 1) {
    CSessionList& list = *form.List();
    gClickCount = clicks;
    list.DoClick({list.frame.left + 10, list.frame.top + row * list.RowHeight() + 4}, CMachineEvent{});
    gClickCount = 1;
  }
};

// The errors of a context-free layout with a field that names nothing known, printed
// into a spool document.
std::vector<std::string> ErrorsOfBrokenLayout() {
  FormLayout layout = form_test::Layout("REPT", 200, 100);
  layout.sections[0].push_back(form_test::Text("Fine"));
  layout.sections[0].push_back(form_test::Field("", "NoSuchName + 1"));
  Owned<CFormPrinter> printer(MakeFormPrinter(layout.fileType));
  printer->Init();
  printer->singleSheet = true;
  CXMLSpooler device;
  device.callerGeometry = true;
  device.paper = device.printable = Rect{0, 0, 595, 842};
  device.outputFile = PrivateTempFolder() + "errors-" + RandomNameSuffix() + ".xml";
  device.AttachFormPrinter(printer.get());
  printer->device = &device;
  printer->PrintForm(layout, "", nullptr, "Broken", nullptr, kFormOutputSpool, false);
  std::remove(device.outputFile.c_str());
  return printer->errors;
}

TEST_F(FormErrorsWindowTest, OpenFormGoesToTheObjectOfTheChosenRow) {
  FormErrorsRequest request;
  request.errors = ErrorsOfBrokenLayout();
  ASSERT_FALSE(request.errors.empty());
  request.errors.push_back("Object 9, Another error");
  request.name = "Broken";
  request.file = "/forms/Broken.rept";
  const std::int16_t answer = Show(
      request,
      [&](CFormErrors& form) {
        ASSERT_NE(form.List(), nullptr);
        EXPECT_EQ(form.List()->rows, request.errors);
        EXPECT_EQ(form.GetTextString(Item::T_MSG),
                  "The following errors occurred while attempting to evaluate calculations in “Broken”.");
        EXPECT_TRUE(form.GetPane(Item::B_EDIT)->IsVisible());
        EXPECT_FALSE(form.GetPane(Item::B_EDIT)->active) << "no row chosen yet";
        ClickRow(form, 0);
        EXPECT_TRUE(form.GetPane(Item::B_EDIT)->active);
        ws.RunUntilIdle();
        ExpectGolden(*ws.GetWindowImage(form.window->hwnd), "form_errors_rows", "dialogs");
        ClickRow(form, std::int32_t(request.errors.size()));  // below the rows: none chosen
        EXPECT_FALSE(form.GetPane(Item::B_EDIT)->active);
        ClickRow(form, std::int32_t(request.errors.size()) - 1, 2);  // a double click opens
      },
      VK_ESCAPE);
  EXPECT_EQ(answer, 9);
  EXPECT_EQ(sOpened, (Opened{{"/forms/Broken.rept", 9}}));

  ws.RunUntilIdle();  // the answering key, which found no window

  // The printer's own row leads to the field (the second object of the layout).
  bool shown = false;
  const std::int16_t second = Show(
      request,
      [&](CFormErrors& form) {
        shown = true;
        ClickRow(form, 0);
        EXPECT_TRUE(form.GetPane(Item::B_EDIT)->active);
        EXPECT_EQ(form.List()->LastHighlighted(), 1);
        form.HitDefaultButton();
      },
      VK_ESCAPE);
  EXPECT_TRUE(shown);
  EXPECT_EQ(second, 2) << request.errors.front();
  EXPECT_EQ(sOpened.back(), (std::pair<std::string, std::int16_t>{"/forms/Broken.rept", 2}));
}

TEST_F(FormErrorsWindowTest, WithoutAFileTheButtonShowsTheDesignerOrIsHidden) {
  FormErrorsRequest request;
  request.errors = {"Object 1, Unknown identifier"};
  request.name = "Sales report";
  EXPECT_EQ(Show(
                request, [&](CFormErrors& form) { EXPECT_FALSE(form.GetPane(Item::B_EDIT)->IsVisible()); }, VK_ESCAPE),
            0)
      << "a report's errors lead nowhere";
  EXPECT_TRUE(sOpened.empty());

  // A designer window: "Show" goes to the object and brings the window forward later (a
  // window that has gone by then is left alone).
  CWindow designer;
  request.designer = &designer;
  const std::int16_t shownObject = Show(
      request,
      [&](CFormErrors& form) {
        EXPECT_TRUE(form.GetPane(Item::B_EDIT)->IsVisible());
        EXPECT_EQ(form.GetTextString(Item::B_EDIT), "Show");
        ClickRow(form, 0, 2);
      },
      VK_ESCAPE);
  EXPECT_EQ(shownObject, 1);
  EXPECT_TRUE(sOpened.empty());
  ws.RunUntilIdle();
  application.RunChores();
}

}  // namespace
