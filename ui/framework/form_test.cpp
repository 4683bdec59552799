// Windows built from FORM definitions, the form protocol and modal forms: every item kind
// becomes its pane; the protocol's calls (the form's and the script host's) come in their
// order for accepting, cancelling, hitting items and closing; a modal form opened inside a
// click handler returns to the outer modal loop; Return accepts and Escape does not.
#include "ui/framework/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/edit_text.h"
#include "controls/form_items.h"
#include "controls/icon_pane.h"
#include "controls/popup.h"
#include "controls/slider.h"
#include "controls/static_text.h"
#include "controls/tab_control.h"
#include "controls/x_button.h"
#include "foundation/helper_script.h"
#include "platform/embedded_resources.h"
#include "platform/ui_port.h"
#include "scriptide/windows/window_definition.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/modal_forms.h"

namespace {

// A FORM with an item of every kind a window can have (and the button titles that make
// sliders and icon buttons).
constexpr std::int16_t kEveryKindForm = 30001;
const char kEveryKind[] =
    R"({"ID":"F_EVERY","title":"Every","bounds":{ "left": 100, "top": 100, "right": 600, "bottom": 460},"kind":5,"flags":9,"positioning":1,"numitems":22,"items":[
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{ "left": 400, "top": 320, "right": 480, "bottom": 342}},
{"kind":"CancelButton","itemID":"B_CANCEL","title":"Cancel","flags":"ENABLED|VISIBLE","bounds":{ "left": 300, "top": 320, "right": 380, "bottom": 342}},
{"kind":"Button","itemID":"B_SAVE","title":"Save","flags":"ENABLED|VISIBLE","bounds":{ "left": 200, "top": 320, "right": 280, "bottom": 342}},
{"kind":"Button","itemID":"B_SLIDE","title":"@SLID","flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 280, "right": 180, "bottom": 300}},
{"kind":"Button","itemID":"B_ICON","title":"!994","flags":"ENABLED|VISIBLE","bounds":{ "left": 440, "top": 10, "right": 480, "bottom": 50}},
{"kind":"Button","itemID":"B_FRAMED","title":"#2144","flags":"ENABLED|VISIBLE","bounds":{ "left": 390, "top": 10, "right": 430, "bottom": 50}},
{"kind":"Checkbox","itemID":"C_POSTED","title":"Posted","flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 10, "right": 160, "bottom": 28}},
{"kind":"RadioButton","itemID":"R_CASH","title":"Cash","groupID":"G_PAY","res_id":3,"flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 34, "right": 160, "bottom": 52}},
{"kind":"RadioButton","itemID":"R_CARD","title":"Card","groupID":"G_PAY","res_id":3,"flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 56, "right": 160, "bottom": 74}},
{"kind":"Popup","itemID":"P_METHOD","title":"Method:","text":"Cash;Cheque;(-;(Card","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 180, "top": 10, "right": 360, "bottom": 30}},
{"kind":"StatText","itemID":"S_LABEL","text":"Amount:","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 180, "top": 40, "right": 260, "bottom": 56}},
{"kind":"StatText","itemID":"S_MIN","text":"Ω","flags":"VISIBLE","bounds":{ "left": 300, "top": 200, "right": 310, "bottom": 210}},
{"kind":"StatText","itemID":"S_LINK","text":"Help;https://example.com/help@","flags":"ENABLED|VISIBLE","bounds":{ "left": 180, "top": 60, "right": 260, "bottom": 76}},
{"kind":"EditText","itemID":"E_AMOUNT","text":"12.50","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 270, "top": 38, "right": 360, "bottom": 58},"just":"R","type":"FLOAT","format":2},
{"kind":"Box","itemID":"G_GROUP","title":"","framePat":99,"flags":"VISIBLE","bounds":{ "left": 10, "top": 90, "right": 490, "bottom": 150}},
{"kind":"Box","itemID":"G_PLAIN","title":"Plain","flags":"VISIBLE","bounds":{ "left": 10, "top": 160, "right": 200, "bottom": 200}},
{"kind":"Line","itemID":"L_RULE","flags":"VISIBLE","bounds":{ "left": 10, "top": 210, "right": 490, "bottom": 211}},
{"kind":"List","itemID":"L_LINES","res_id":0,"flags":"ENABLED|VISIBLE","bounds":{ "left": 210, "top": 160, "right": 490, "bottom": 200}},
{"kind":"Pic","itemID":"I_LOGO","text":"","flags":"VISIBLE","bounds":{ "left": 20, "top": 220, "right": 80, "bottom": 270}},
{"kind":"Webview","itemID":"W_PAGE","text":"https://example.com/","flags":"VISIBLE","bounds":{ "left": 90, "top": 220, "right": 290, "bottom": 270}},
{"kind":"Slider","itemID":"S_ZOOM","flags":"ENABLED|VISIBLE","bounds":{ "left": 300, "top": 230, "right": 480, "bottom": 254}},
{"kind":"TabPanel","itemID":"M_TABS","text":"General;Tax","flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 100, "right": 480, "bottom": 140}}
]})";

// The calls a form and its script host receive, in order.
std::vector<std::string> gTrace;

class CTracingHost : public MHelperScript {
 public:
  bool WantsWindowEvents(CForm&) override { return true; }
  void Before(CForm&) override {
    ++beforeCount;
    gTrace.push_back("host Before");
  }
  bool Validate(CForm&) override {
    gTrace.push_back("host Validate");
    return validates;
  }
  void CancelForm(CForm&) override { gTrace.push_back("host Cancel"); }
  void After(CForm&) override { gTrace.push_back("host After"); }
  void Close(CForm&) override { gTrace.push_back("host Close"); }
  void ExitedField(CForm&, std::int16_t item, const std::string& text) override {
    gTrace.push_back("host ExitedField " + std::to_string(item) + " " + text);
  }
  bool validates = true;
};

class CTracingForm : public CForm {
 public:
  void Setup(void*) override { gTrace.push_back("Setup"); }
  bool Before(void* parameter) override {
    gTrace.push_back("Before");
    return CForm::Before(parameter);
  }
  void AdjustControls() override {
    gTrace.push_back("AdjustControls");
    CForm::AdjustControls();
  }
  void ItemHit(std::int16_t item) override {
    gTrace.push_back("ItemHit " + std::to_string(item));
    CForm::ItemHit(item);
    if (onHit) onHit(item);
  }
  void Accept() override {
    gTrace.push_back("Accept");
    CForm::Accept();
  }
  void After() override {
    gTrace.push_back("After");
    CForm::After();
  }
  void Cancel() override {
    gTrace.push_back("Cancel");
    CForm::Cancel();
  }
  bool ConfirmClose(bool quitting) override {
    gTrace.push_back("ConfirmClose");
    return CForm::ConfirmClose(quitting);
  }
  void Dispose() override {
    gTrace.push_back("Dispose");
    CForm::Dispose();
  }
  std::function<void(std::int16_t)> onHit;
};

class FormTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    RegisterTestForm(kEveryKindForm, kEveryKind);
    gTrace.clear();
  }
  void TearDown() override {
    gHelperScript = nullptr;
    FrameworkTest::TearDown();
  }
  // The screen point of an item's centre.
  Point CentreOf(CForm& form, std::int16_t item) {
    CPane* pane = form.GetPane(item);
    const Hwnd hwnd = pane->ownsWindow ? pane->hwnd : form.window->hwnd;
    const Rect r = pane->ownsWindow ? ws.GetClientRect(hwnd) : pane->frame.Offset(-pane->originH, -pane->originV);
    return ws.ClientToScreen(hwnd, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  CTracingHost scripts;
};

}  // namespace

TEST_F(FormTest, EveryItemKindBecomesItsPane) {
  auto* form = new CForm;
  ASSERT_TRUE(form->InitForm(kEveryKindForm, nullptr, nullptr));
  ASSERT_EQ(form->ItemCount(), 22);
  EXPECT_EQ(form->defaultItem, 1);
  EXPECT_EQ(form->cancelItem, 2);
  const struct {
    std::int16_t item, kind;
    bool (*is)(CPane*);
  } expected[] = {
      {1, 1, [](CPane* p) { return dynamic_cast<CXOButton*>(p) != nullptr; }},
      {3, 3, [](CPane* p) { return dynamic_cast<CXOButton*>(p) != nullptr; }},
      {4, 3, [](CPane* p) { return dynamic_cast<CSlider*>(p) != nullptr; }},  // "@SLID" keeps its kind
      {5, 13, [](CPane* p) { return dynamic_cast<CXIconPane*>(p)->icon == 994; }},
      {6, 13, [](CPane* p) { return dynamic_cast<CXIconPane*>(p)->icon == -2144 && dynamic_cast<CXIconPane*>(p)->framed; }},
      {7, 4, [](CPane* p) { return dynamic_cast<CXCheckBox*>(p) != nullptr; }},
      {8, 5, [](CPane* p) { return dynamic_cast<CXRadioButton*>(p)->GetValue() == 1; }},  // the first is selected
      {9, 5, [](CPane* p) { return dynamic_cast<CXRadioButton*>(p)->GetValue() == 0; }},
      {10, 6, [](CPane* p) { return dynamic_cast<CPopup*>(p)->LineCount() == 4; }},
      {11, 7, [](CPane* p) { return dynamic_cast<CXStaticText*>(p)->text == "Amount:"; }},
      {12, 7, [](CPane* p) { return dynamic_cast<CXStaticText*>(p)->sizeTag; }},
      {13, 7, [](CPane* p) { return dynamic_cast<CURLText*>(p)->link == "https://example.com/help"; }},
      {14, 8, [](CPane* p) { return dynamic_cast<CXEditText*>(p)->GetText() == "12.50"; }},
      {16, 9, [](CPane* p) { return p != nullptr; }},
      {18, 11, [](CPane* p) { return p != nullptr; }},
      {21, 15, [](CPane* p) { return dynamic_cast<CSlider*>(p) != nullptr; }},
      {22, 16, [](CPane* p) { return dynamic_cast<CTabControl*>(p)->GetTabText(2) == "Tax"; }},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(form->ItemKind(e.item), e.kind) << e.item;
    EXPECT_TRUE(e.is(form->GetPane(e.item))) << e.item;
  }
  EXPECT_EQ(form->firstTab, form->GetPane(22));
  auto* radio = dynamic_cast<CXRadioButton*>(form->GetPane(8));
  EXPECT_EQ(radio->group, dynamic_cast<CXRadioButton*>(form->GetPane(9))->group);
  // Outside a modal level the buttons take letters the menu bar does not: "Save" gets A.
  EXPECT_EQ(dynamic_cast<CXButton*>(form->GetPane(3))->GetMnemonic(), 'A');
  EXPECT_EQ(dynamic_cast<CXButton*>(form->GetPane(1))->GetMnemonic(), 0);  // default button: none
  EXPECT_EQ(form->GetPane(14)->name, "E_AMOUNT");
  EXPECT_EQ(form->window->minWidth, 310);  // the "Ω" mark
  form->Dispose();
}

TEST_F(FormTest, GoToPageIsA399By90DialogWhoseButtonsTakeNoLetters) {
  auto* form = new CForm;
  ASSERT_TRUE(form->InitForm(3002, nullptr, nullptr));
  Rect client;
  form->window->GetFrame(client);
  EXPECT_EQ(client.Width(), 399);
  EXPECT_EQ(client.Height(), 90);
  EXPECT_EQ(form->defaultItem, 1);
  EXPECT_EQ(form->cancelItem, 2);
  EXPECT_EQ(ws.GetWindowText(form->GetPane(1)->hwnd), "Go");
  EXPECT_EQ(ws.GetWindowText(form->GetPane(2)->hwnd), "Cancel");
  form->Dispose();
}

// Each way a form goes, as the calls it and its script host receive in order.
TEST_F(FormTest, TheProtocolsCallsComeInOrder) {
  gHelperScript = &scripts;
  const std::vector<std::string> opening{"Setup", "Before", "AdjustControls", "host Before"};
  const auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = opening;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  const struct {
    const char* name;
    std::function<void(CTracingForm&)> act;
    std::vector<std::string> trace;
  } cases[] = {
      {"OK", [](CTracingForm& f) { f.DoCommand(0x40000001); },
       with({"AdjustControls", "Accept", "host Validate", "After", "host After", "ConfirmClose", "Dispose", "host Close"})},
      {"Cancel", [](CTracingForm& f) { f.DoCommand(0x40000002); },
       with({"Cancel", "host Cancel", "ConfirmClose", "Dispose", "host Close"})},
      {"check box", [](CTracingForm& f) { f.DoCommand(0x40000007); },
       with({"ItemHit 7", "AdjustControls", "host ExitedField 7 0"})},
      {"close box, unchanged", [](CTracingForm& f) { f.Close(false); }, with({"ConfirmClose", "Dispose", "host Close"})},
  };
  for (const auto& c : cases) {
    gTrace.clear();
    auto* form = new CTracingForm;
    ASSERT_TRUE(form->InitForm(kEveryKindForm, nullptr, nullptr)) << c.name;
    AddLiveForm(form);
    c.act(*form);
    EXPECT_EQ(gTrace, c.trace) << c.name;
    if (!ReleaseLiveForm(form)) form->Dispose();
  }
}

// A script that refuses Validate keeps the dialog open; closing it then asks the save
// question, and "Don't Save" cancels it.
TEST_F(FormTest, ARefusedAcceptKeepsTheFormAndTheCloseAsksToSave) {
  gHelperScript = &scripts;
  scripts.validates = false;
  auto* form = new CTracingForm;
  ASSERT_TRUE(form->InitForm(kEveryKindForm, nullptr, nullptr));
  AddLiveForm(form);
  form->DoCommand(0x40000001);
  EXPECT_FALSE(ReleaseLiveForm(form)) << "the form closed although the script refused";
  EXPECT_TRUE(form->valid);
  EXPECT_TRUE(form->modified);
  EXPECT_FALSE(form->closeDecided);
  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueueAnswer(3);  // Don't Save
  gTrace.clear();
  AddLiveForm(form);
  EXPECT_TRUE(form->Close(false));
  EXPECT_TRUE(ReleaseLiveForm(form));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].buttons, (std::vector<std::string>{"Save", "Cancel", "Don't Save"}));
  EXPECT_EQ(gTrace, (std::vector<std::string>{"ConfirmClose", "Cancel", "host Cancel", "Dispose", "host Close"}));
}

TEST_F(FormTest, ReturnAcceptsAndEscapeDoesNot) {
  for (const int key : {VK_RETURN, VK_ESCAPE}) {
    host.Key(key, static_cast<std::uint32_t>(key), 10);
    EXPECT_EQ(RunModalForm(new CForm, 3002, nullptr, nullptr), key == VK_RETURN) << key;
    EXPECT_EQ(ModalDepth(), 0);
    EXPECT_FALSE(gModalRunning);
    EXPECT_TRUE(ws.IsWindowEnabled(frame));
  }
}

// A modal form closed by its close box was not accepted (the run once said it was); closed
// with changes, the question's Save accepts it and Don't Save does not.
TEST_F(FormTest, OnlyAnAcceptedModalFormCountsAsAccepted) {
  const struct { bool modified; int answer; bool accepted; } cases[] = {
      {false, 0, false}, {true, 1, true}, {true, 3, false}};
  for (const auto& c : cases) {
    TheHeadlessUIPort().Reset();
    if (c.answer) TheHeadlessUIPort().QueueAnswer(c.answer);
    ws.SetTimer(frame, 3, 20, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      w.KillTimer(frame, 3);
      for (CBureaucrat* b = gGopher; b; b = b->supervisor)
        if (auto* form = dynamic_cast<CForm*>(b)) {
          form->modified = c.modified;
          form->DoCommand(kCloseCommand);
          return;
        }
    });
    EXPECT_EQ(RunModalForm(new CForm, 3002, nullptr, nullptr), c.accepted) << c.modified << " " << c.answer;
    EXPECT_EQ(ModalDepth(), 0);
  }
}

// A click handler of a modal form runs another modal form; when that one is answered, the
// outer one's loop goes on and answers its own key.
TEST_F(FormTest, AModalFormInsideAClickHandlerReturnsToTheOuterLoop) {
  auto* outer = new CTracingForm;
  bool innerAccepted = false;
  Hwnd outerWindow = 0;
  outer->onHit = [&](std::int16_t item) {
    if (item != 3) return;
    outerWindow = outer->window->hwnd;
    host.Key(VK_RETURN, '\r', 10);
    innerAccepted = RunModalForm(new CForm, 3002, nullptr, nullptr);
    // Back in the outer level: its window takes input again.
    EXPECT_TRUE(gModalRunning);
    EXPECT_EQ(ModalDepth(), 1);
    EXPECT_TRUE(ws.IsWindowEnabled(outerWindow));
    host.Key(VK_ESCAPE, 27, 10);
  };
  ASSERT_TRUE(EnterModalState(outer));
  ASSERT_TRUE(outer->InitForm(kEveryKindForm, nullptr, nullptr));
  host.Click(CentreOf(*outer, 3), 1, 10);
  EXPECT_FALSE(RunModalForm(outer, 0, nullptr, nullptr));  // the outer one was cancelled
  EXPECT_TRUE(innerAccepted);
  EXPECT_EQ(ModalDepth(), 0);
  EXPECT_FALSE(gModalRunning);
}

// Each modal level keeps its own answer: a dialog run from a modal form's click handler,
// then the form itself, each ended by OK, Escape or its close box. The outer form closed by
// its close box once answered what the dialog inside it had answered.
TEST_F(FormTest, NestedModalFormsEachAnswerForThemselves) {
  enum class End { kOK, kEscape, kCloseBox };
  const auto endSoon = [&](End how) {
    ws.SetTimer(frame, 3, 20, [this, how](CWindowSystem& w, Hwnd hwnd, std::uintptr_t, std::uint32_t) {
      w.KillTimer(hwnd, 3);
      CForm* form = InnermostModalForm();
      ASSERT_NE(form, nullptr);
      if (how == End::kOK) form->HitDefaultButton();
      else if (how == End::kEscape) host.Key(VK_ESCAPE, 27, 10);
      else form->DoCommand(kCloseCommand);
    });
  };
  const char* const names[] = {"OK", "Escape", "close box"};
  for (const End outerEnd : {End::kOK, End::kEscape, End::kCloseBox}) {
    for (const End innerEnd : {End::kOK, End::kEscape, End::kCloseBox}) {
      SCOPED_TRACE(std::string("dialog ") + names[int(innerEnd)] + ", then its form " + names[int(outerEnd)]);
      auto* outer = new CTracingForm;
      bool innerAccepted = innerEnd != End::kOK;
      outer->onHit = [&](std::int16_t item) {
        if (item != 3) return;
        endSoon(innerEnd);
        innerAccepted = RunModalForm(new CForm, 3002, nullptr, nullptr);
        EXPECT_EQ(InnermostModalForm(), outer);
        endSoon(outerEnd);
      };
      ASSERT_TRUE(EnterModalState(outer));
      ASSERT_TRUE(outer->InitForm(kEveryKindForm, nullptr, nullptr));
      host.Click(CentreOf(*outer, 3), 1, 10);
      EXPECT_EQ(RunModalForm(outer, 0, nullptr, nullptr), outerEnd == End::kOK);
      EXPECT_EQ(innerAccepted, innerEnd == End::kOK);
      EXPECT_EQ(ModalDepth(), 0);
    }
  }
}

// A window opened over a running modal form has no level of its own (a script's list
// window): closing it leaves the modal form's loop running, and the modal form still answers
// its own OK and close box, whatever that window answered. The loop once ended with that
// window, the modal form left open and answering nothing, and the run answered "accepted"
// because that window had opened or was accepted.
TEST_F(FormTest, AWindowClosedOverAModalFormLeavesItsLoopRunning) {
  const struct {
    const char* name;
    bool overAccepted, accepted;
    std::vector<std::string> end;  // the modal form's last calls
  } cases[] = {{"close box, then its OK", false, true, {"After", "ConfirmClose", "Dispose"}},
               {"close box, then its close box", false, false, {"AdjustControls", "ConfirmClose", "Dispose"}},
               {"OK, then its close box", true, false, {"AdjustControls", "ConfirmClose", "Dispose"}}};
  for (const auto& c : cases) {
    gTrace.clear();
    auto* modal = new CTracingForm;
    CForm* over = nullptr;
    modal->onHit = [&](std::int16_t item) {
      if (item != 3) return;
      over = new CForm;
      ASSERT_TRUE(over->InitForm(3002, nullptr, nullptr));
      ws.SetTimer(frame, 3, 20, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
        w.KillTimer(frame, 3);
        if (c.overAccepted) over->HitDefaultButton();
        else over->DoCommand(kCloseCommand);
        EXPECT_EQ(FindWindowForObject(over), nullptr) << c.name;
        EXPECT_TRUE(gModalRunning) << c.name;
        EXPECT_EQ(InnermostModalForm(), modal) << c.name;
        if (c.accepted) host.Click(CentreOf(*modal, 1), 1, 10);
        else modal->DoCommand(kCloseCommand);
      });
    };
    ASSERT_TRUE(EnterModalState(modal));
    ASSERT_TRUE(modal->InitForm(kEveryKindForm, nullptr, nullptr));
    host.Click(CentreOf(*modal, 3), 1, 10);
    EXPECT_EQ(RunModalForm(modal, 0, nullptr, nullptr), c.accepted) << c.name;
    ASSERT_GE(gTrace.size(), c.end.size());
    EXPECT_EQ(std::vector<std::string>(gTrace.end() - std::ptrdiff_t(c.end.size()), gTrace.end()), c.end) << c.name;
    EXPECT_EQ(ModalDepth(), 0);
    EXPECT_FALSE(gModalRunning);
  }
}

// A modal form disposed while a dialog runs above it (a chore closing it) ends its own
// level, not the dialog's: the dialog still takes its Return, and then the modal form's loop
// ends. Its going once ended the dialog's loop, and its own loop then ran on without it.
TEST_F(FormTest, AModalFormDisposedUnderADialogEndsOnlyItsOwnLevel) {
  auto* modal = new CTracingForm;
  bool dialogAccepted = false;
  ws.SetTimer(frame, 3, 20, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
    w.KillTimer(frame, 3);
    w.SetTimer(frame, 4, 20, [&](CWindowSystem& w4, Hwnd, std::uintptr_t, std::uint32_t) {
      w4.KillTimer(frame, 4);
      modal->Dispose();
      EXPECT_TRUE(gModalRunning) << "the dialog's loop goes on";
      host.Key(VK_RETURN, '\r', 10);
    });
    dialogAccepted = RunModalForm(new CForm, 3002, nullptr, nullptr);
    EXPECT_FALSE(gModalRunning) << "the level of the form that went has ended";
  });
  ASSERT_TRUE(EnterModalState(modal));
  ASSERT_TRUE(modal->InitForm(kEveryKindForm, nullptr, nullptr));
  RunModalForm(modal, 0, nullptr, nullptr);
  EXPECT_TRUE(dialogAccepted);
  EXPECT_EQ(ModalDepth(), 0);
  EXPECT_FALSE(gModalRunning);
}

// After a dialog the keys go back to the main window's child that had them (the document
// window the dialog came over), not to its first child, which took them before.
TEST_F(FormTest, AfterADialogTheKeysGoBackToTheWindowThatHadThem) {
  WindowClass childClass;
  childClass.name = "TestDocument";
  ws.RegisterClass(childClass);
  CreateParams params;
  params.className = "TestDocument";
  params.style = WS_CHILD | WS_VISIBLE;
  params.parent = frame;
  params.x = params.y = 10;
  params.cx = params.cy = 100;
  const Hwnd document = ws.CreateWindowEx(params);
  ASSERT_NE(document, 0u);
  ASSERT_NE(ws.GetChildren(frame).front(), document) << "the document window is not the first child";
  ws.SetFocus(document);
  ws.SetTimer(frame, 3, 20, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
    w.KillTimer(frame, 3);
    host.Key(VK_ESCAPE, 27, 10);
  });
  RunModalForm(new CForm, 3002, nullptr, nullptr);
  EXPECT_EQ(ws.GetFocus(), document);
  ws.DestroyWindow(document);
}

TEST_F(FormTest, FormsThatCannotOpenLeaveNothingBehind) {
  class CAborting : public CForm {
    void Setup(void*) override { abortOpening = true; }
  };
  const std::int32_t directors = application.directors.Count();
  EXPECT_FALSE((new CAborting)->InitForm(3002, nullptr, nullptr));
  RegisterTestForm(30002, R"({"ID":"F_BAD","bounds":{ "left": 0, "top": 0, "right": 100, "bottom": 100},"kind":5,"numitems":1,"items":[
{"kind":"Icon","itemID":"X","flags":"VISIBLE","bounds":{ "left": 0, "top": 0, "right": 10, "bottom": 10}}]})");
  EXPECT_FALSE((new CForm)->InitForm(30002, nullptr, nullptr));  // kind 13 is never stored
  EXPECT_FALSE((new CForm)->InitForm(30999, nullptr, nullptr));  // no such FORM
  EXPECT_EQ(application.directors.Count(), directors);
  EXPECT_EQ(gDesktop->normalWindows.Count() + gDesktop->floatingWindows.Count(), 0);
}

TEST_F(FormTest, TenModalLevelsAtMost) {
  for (int i = 0; i < kMaxModalLevels; ++i) ASSERT_TRUE(EnterModalState(nullptr));
  EXPECT_FALSE(EnterModalState(nullptr));
  EXPECT_FALSE(RunModalForm(new CForm, 3002, nullptr, nullptr));
  for (int i = 0; i < kMaxModalLevels; ++i) ExitModalState();
  EXPECT_EQ(ModalDepth(), 0);
  EXPECT_FALSE(gModalRunning);
}

// A form disposed by its own handler is reported gone however often it was registered.
TEST_F(FormTest, TheLiveFormListKnowsAFormDisposedByItsOwnHandler) {
  auto* form = new CTracingForm;
  ASSERT_TRUE(form->InitForm(kEveryKindForm, nullptr, nullptr));
  form->onHit = [&](std::int16_t) { form->Dispose(); };
  AddLiveForm(form);
  AddLiveForm(form);
  form->DoCommand(0x40000003);  // the item hit disposes the form; DoCommand touches it no more
  EXPECT_TRUE(ReleaseLiveForm(form));
  EXPECT_TRUE(ReleaseLiveForm(form));
}
