// CForm: building the window from its FORM definition (InitForm), the items' table, and
// disposal. The protocol's operations are in form_protocol.cpp.
#include "ui/framework/form.h"

#include <cmath>
#include <cstdio>

#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/process_state.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/control.h"
#include "ui/framework/desktop.h"
#include "ui/framework/drop_target.h"
#include "ui/framework/form_resource.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/size_box.h"
#include "ui/framework/wait_cursor.h"

bool gScriptHooksSuspended = false;

namespace {

StFieldLeave* sLeaving = nullptr;  // the innermost field leave being answered

// Both pointers are null until installed and again after a process state reset. AppendItems then
// builds nothing, and InstallPicturePane falls back to a plain pane.
FormItemBuilder sBuilder = nullptr;
PicturePaneMaker sPictureMaker = nullptr;

const ProcessStateReset kReset([] {
  gScriptHooksSuspended = false;
  sLeaving = nullptr;
  sBuilder = nullptr;
  sPictureMaker = nullptr;
});

// Forms whose windows scripts do not see.
bool WithoutScriptHost(std::int16_t id) {
  for (std::int16_t own : {3003, 3006, 3113, 3115, 7390, 19252, 22366, 25799, 26547, 32266})
    if (id == own) return true;
  return false;
}

// The definition of a form: its FORM resource, or its own bytes below id 1.
OSErr ReadDefinition(const CForm& form, FormHeader& header, std::vector<CTemplate>& templates) {
  if (form.formID >= 1) return LoadFormResource(form.formID, header, templates);
  // An id below 1 without bytes also fails, and InitForm then gives up without a log line.
  if (form.definition.empty()) return kFormNotFound;
  Handle bytes = NewHandle(form.definition.size());
  if (!bytes) return kFormNotFound;
  std::copy(form.definition.begin(), form.definition.end(), *bytes);
  const OSErr err = ReadFormDefinition(bytes, header, templates);
  // The handle is only a working copy of the bytes, released whether or not they could be read.
  DisposeHandle(bytes);
  return err;
}

}  // namespace

// Open leaves form a chain through mOuter with sLeaving at its inner end. They must end in reverse
// order of their start, as local objects do, or sLeaving would point to one already gone.
StFieldLeave::StFieldLeave() : mOuter(sLeaving) { sLeaving = this; }

StFieldLeave::~StFieldLeave() { sLeaving = mOuter; }

void StFieldLeave::Answer(bool passed) {
  // A second answer to the same leave replaces the first.
  if (sLeaving) sLeaving->mPassed = passed;
}

void SetFormItemBuilder(FormItemBuilder builder) { sBuilder = builder; }
void SetPicturePaneMaker(PicturePaneMaker maker) { sPictureMaker = maker; }

// Halves round away from zero: 10 at scale 1.25 is 12.5 and gives 13, and -10 gives -13.
std::int32_t ScaleRound(double value, double scale) { return static_cast<std::int32_t>(std::lround(value * scale)); }

// Answers true only while the form is still open at the end. On every other way out the form has
// been disposed, so a caller must not use it after false.
bool CForm::InitForm(std::int16_t id, void* parameter, CBureaucrat* formOwner) {
  StopBusyCursor();
  SpinBusyCursor();
  CBureaucrat* const savedGopher = gGopher;
  const double screenScale = UIScaleFactor() / gInterfaceZoom;
  // Provisional value, replaced once the definition has been read.
  scale = screenScale * 1.1;
  formID = id;
  CDirector::Init(gApplication);
  window = nullptr;
  activated = false;
  savedTarget = this;
  owner = formOwner;
  doneCommand = kDoneCommand;
  defaultItem = cancelItem = lastHitItem = 0;
  hasNoEditItems = true;

  FormHeader header;
  std::vector<CTemplate> templates;
  const OSErr err = ReadDefinition(*this, header, templates);
  if (err == noErr) {
    if (formName.empty()) formName = header.name;
    radioGroups = new CList;
    radioGroups->Init();
    // The forced flags go in before the window is created, because both its creation and fixedSize
    // below read the header's flags.
    if (forcedResizable) header.flags = static_cast<std::int16_t>(header.flags | kFormResizable);
    if (forcedCloseBox) header.flags = static_cast<std::int16_t>(header.flags | kFormCloseBox);
    if (!gModalRunning && (header.kind == 2053 || header.kind == 5) && UseModelessRecordWindow(id)) header.kind = 8;
    // The zoom divided out above comes back in, so the scale ends as UIScaleFactor(): with a
    // factor of 1.5 and a zoom of 1.2, 1.25 times 1.2 is 1.5, and a bound of 100 becomes 150.
    scale = gInterfaceZoom * screenScale;
    header.bounds = {static_cast<std::int16_t>(ScaleRound(header.bounds.left, scale)),
                     static_cast<std::int16_t>(ScaleRound(header.bounds.top, scale)),
                     static_cast<std::int16_t>(ScaleRound(header.bounds.right, scale)),
                     static_cast<std::int16_t>(ScaleRound(header.bounds.bottom, scale))};
    openedWhileModal = gModalRunning;
    AdjustHeader(header);

    auto* xwindow = new CXWindow;
    window = xwindow;
    CreateXWindow(xwindow, (header.flags & kFormFloating) != 0, this, header);
    sizeLimits = {xwindow->minWidth, xwindow->minHeight, xwindow->maxWidth, xwindow->maxHeight};
    // The minimum becomes the design size, already scaled and adjusted; the maximum stays the
    // window's own.
    if (header.flags & kFormMinIsDesign)
      sizeLimits = {header.bounds.right - header.bounds.left, header.bounds.bottom - header.bounds.top, sizeLimits.right,
                    sizeLimits.bottom};
    fixedSize = !(header.flags & kFormResizable);
    // A resizable window has a grip in its corner, unless its form asks for none.
    if (!fixedSize && !noSizeBox) (new CSizeBox)->Create(xwindow, this);
    auto* background = new CDummyPane;
    background->InitDummy(xwindow, this);
    AppendItems(templates, 0, {0, 0});
    const bool refusedItems = abortOpening;  // an item of no known kind

    valid = true;
    abortOpening = refusedItems;
    savedTarget = this;
    // A form on the list above keeps a null host, so no script call is made for it here or in
    // Dispose. When the script declines window events host stays set, and refusedByScript holds
    // back its Before and Close below; the overlay step looks at host alone.
    if (!WithoutScriptHost(id) && gHelperScript) {
      host = gHelperScript;
      refusedByScript = !host->WantsWindowEvents(*this);
    }
    xwindow->SetSizeRect(sizeLimits.left, sizeLimits.top, sizeLimits.right, sizeLimits.bottom);
    gClickCount = 0;
    if (!abortOpening) Setup(parameter);
    if (!abortOpening && host && GetWindowCategory() == 2 && id >= 1) {
      AppendOverlays();
      // Overlays can raise the minimum width, so the limits are applied a second time.
      xwindow->SetSizeRect(sizeLimits.left, sizeLimits.top, sizeLimits.right, sizeLimits.bottom);
    }

    if (!abortOpening) {
      // Cases 1 and 3 first try the kept placement, and only 3 also saves it at close. Other
      // values leave the window where its creation put it.
      switch (header.positioning) {
        case 1:
          if (!PlaceWindow()) CentreWindowOnScreen(xwindow);
          break;
        case 3:
          if (!PlaceWindow()) {
            // The test reads the low four bits of the kind, so 5 and 2053 (0x805) are both
            // centred, unless the kind was changed to 8 above.
            if ((header.flags & kFormCloseBox) && (header.kind & 0xF) != 5 && !xwindow->floating && !openedWhileModal)
              StaggerWindow(xwindow);
            else
              CentreWindowOnScreen(xwindow);
          }
          savePlacementOnClose = true;
          break;
        default:
          break;
      }
      // Before may already call the host's Before. Comparing this count afterwards shows whether
      // it did, so the host is called below only when the count has not moved.
      const std::int32_t scriptBefore = host ? host->beforeCount : 0;
      gScriptHooksSuspended = true;
      lastIdleCall = gWindowSystem->TickCount();
      inBefore = true;
      Before(parameter);
      inBefore = false;
      gScriptHooksSuspended = false;
      if (!abortOpening) {
        // The window is brought up only now, after Before has filled its items.
        if (header.flags & kFormShowAtEnd) {
          if (!xwindow->shown) gActivating = true;
          gDesktop->SelectWindow(xwindow);
          xwindow->shown = true;
          gActivating = false;
          xwindow->ActivateContents();
        }
        // The host's Before can close the form. Dispose takes the form off the live list, which is
        // how ReleaseLiveForm can tell; from there on no member may be touched, so the answer is
        // kept in a local.
        AddLiveForm(this);
        if (host && !refusedByScript && host->beforeCount == scriptBefore) host->Before(*this);
        const bool gone = ReleaseLiveForm(this);
        StopBusyCursor();
        return !gone;
      }
    }
  } else if (id >= 1 || !definition.empty()) {
    LogMessage("[ERROR] The window definition FORM %d could not be read (error %d)", id, err);
    abortOpening = true;
  }
  // Abandoned: no window remains.
  Dispose();
  // Dispose may have moved the target to the application or to this form, so the one from before
  // the opening is put back.
  gGopher = savedGopher;
  StopBusyCursor();
  return false;
}

// Runs after the bounds are scaled and before the window is created; ids other than -1, -2 and -3
// keep their header as read. Those three get positioning 3, so their placement is saved at close.
// Without a kept placement, -3 is centred because it floats, while -2 is staggered unless it
// floats or opened in a modal run.
void CForm::AdjustHeader(FormHeader& header) {
  if (formID == -1) {
    header.positioning = 3;
    if (header.flags & kFormCustomDialog) {
      header.kind = 5;
      header.flags = static_cast<std::int16_t>(header.flags & ~kFormCloseBox);
    } else {
      header.kind = 8;
      header.flags = static_cast<std::int16_t>(header.flags | kFormCloseBox);
    }
  } else if (formID == -2 || formID == -3) {
    header.positioning = 3;
    header.kind = 8;
    header.flags = static_cast<std::int16_t>(header.flags | kFormCloseBox);
    if (header.flags & kFormResizable) header.flags = static_cast<std::int16_t>(header.flags | 0x0002);
    if (formID == -3) header.flags = static_cast<std::int16_t>(header.flags | kFormFloating);
  }
}

CView* CForm::GetItemParent(CView* itemWindow, CPane*, const FormItemSpec&) { return itemWindow; }

CPane* CForm::InstallListPane(const FormItemSpec& spec, std::int16_t) {
  auto* pane = new CPane;
  pane->InitPane(window, this, static_cast<std::int16_t>(spec.bounds.Width()), static_cast<std::int16_t>(spec.bounds.Height()),
                 spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  return pane;
}

CPane* CForm::InstallPicturePane(const FormItemSpec& spec, std::int16_t item) {
  // A maker that answers null also leads to the plain pane.
  if (sPictureMaker)
    if (CPane* pane = sPictureMaker(*this, spec, item)) return pane;
  return InstallListPane(spec, item);
}

CDropTarget* CForm::RegisterDropTarget() {
  if (dropTarget) return dropTarget;
  if (!gDragDrop || !window || !window->hwnd) return nullptr;
  auto* target = new CDropTarget(this, window->hwnd);
  if (!gDragDrop->RegisterDragDrop(window->hwnd, target)) {
    // A failed registration leaves dropTarget null, so a later call tries again.
    delete target;
    return nullptr;
  }
  dropTarget = target;
  return dropTarget;
}

bool CForm::AcceptDrag(CDropTarget&, WParam, Point) { return false; }

void CForm::AppendItems(const std::vector<CTemplate>& templates, std::int16_t first, Point offset) {
  // Pads the table so that new items start at first + 1: with 5 items and first 8, items 6 to 8
  // become empty entries without a pane.
  if (first > 0 && static_cast<std::size_t>(first) > items.size()) items.resize(static_cast<std::size_t>(first));
  if (!sBuilder) {
    if (!templates.empty()) LogMessage("[ERROR] No builder of form items: FORM %d shows no items", formID);
    return;
  }
  sBuilder(*this, templates, first, offset);
}

CPane* CForm::GetPane(std::int16_t item) const {
  // Item numbers start at 1: with 3 items, 0 and 4 answer null. A valid number can also answer
  // null when its entry has no pane.
  if (item < 1 || static_cast<std::size_t>(item) > items.size()) return nullptr;
  return items[static_cast<std::size_t>(item - 1)].pane;
}

std::int16_t CForm::ItemKind(std::int16_t item) const {
  if (item < 1 || static_cast<std::size_t>(item) > items.size()) return 0;
  return items[static_cast<std::size_t>(item - 1)].kind;
}

std::int16_t CForm::ItemOf(const CPane* pane) const {
  // The test for a null pane keeps it from matching an entry that has none.
  for (std::size_t i = 0; pane && i < items.size(); ++i)
    if (items[i].pane == pane) return static_cast<std::int16_t>(i + 1);
  return 0;
}

std::string CForm::ItemValueText(std::int16_t item) {
  CPane* pane = GetPane(item);
  return pane ? pane->ValueText() : std::string();
}


// The order matters: the host's Close and the done command come while the items still exist, and
// the base class's Dispose comes last because the steps before it use the form's members.
void CForm::Dispose() {
  ForgetLiveForm(this);
  std::vector<std::function<void()>> calls;
  // Swapped out first, so a call that adds to the list or disposes the form again neither disturbs
  // this loop nor runs a call twice.
  calls.swap(disposalCalls);
  for (const std::function<void()>& call : calls) call();
  if (dropTarget) {
    // Revoked before the delete, so the window layer is not left holding a deleted target.
    if (gDragDrop) gDragDrop->RevokeDragDrop(dropTarget->Window());
    delete dropTarget;
    dropTarget = nullptr;
  }
  if (window) window->disposing = true;
  if (host && !refusedByScript) host->Close(*this);
  // Keyboard input must not stay with something inside the form being removed.
  if (gGopher && gGopher->IsInChain(this)) gGopher = gApplication;
  SendDoneCommand();
  ShowMenuHelp(0xFFFF, MF_POPUP);
  if (radioGroups) {
    radioGroups->DisposeAll();
    radioGroups = nullptr;
  }
  items.clear();
  // Only the level this form runs in ends: a window opened over a modal form without a
  // level of its own leaves that form's loop running.
  if (openedWhileModal && window && !window->floating && formID != 3024 && formID != 3025 && formID != 3026) {
    if (RunsInModalLevel(this)) {
      StopBusyCursor();
      EndModalLevel(this);
    }
    openedWhileModal = false;
  }
  ShowItemHelp(0);
  if (gGopher == savedTarget) gGopher = this;
  if (formID != 3024 && formID != 3025 && formID != 3026) ForgetModalForm(this);
  CDirector::Dispose();
}

// An owner alone hears the command; without one, every other normal window with the target form id
// and a saved target does. Nothing is sent for a zero command or while the desktop closes.
void CForm::SendDoneCommand() {
  if (doneCommand == 0 || (gDesktop && gDesktop->closing)) return;
  const auto command = static_cast<std::int32_t>(doneCommand);
  if (owner) {
    owner->DoCommand(command);
    return;
  }
  if (!targetFormID || !gDesktop) return;
  // Counts down so that a window leaving the list as it handles the command does not shift those
  // still to be visited.
  for (std::int32_t i = gDesktop->normalWindows.Count(); i >= 1; --i) {
    CDirector* director = static_cast<CWindow*>(gDesktop->normalWindows.ItemAt(i))->Director();
    if (director && director != this && director->GetFormID() == targetFormID && director->savedTarget)
      director->savedTarget->DoCommand(command);
  }
}
