// CDropTarget: what a form window offers the window layer's drag and drop (CDragDrop).
// Files and pictures dragged from other programs over a window go first to its form's drag
// operations (CForm::AcceptDrag, DropData, TrackDrag), and when the form refuses, to the
// pane under the pointer among the panes that joined the target (draggable pictures). One
// target serves one window: panes join their window's target instead of registering a
// window of their own, because the layer finds one registered window under the pointer.
//
// The accepting side reads what is dragged through Data() while the drag lasts; points
// reach a form in its window's client coordinates and a pane in its own coordinates
// (client coordinates plus the pane's scroll position). Main thread only.
#pragma once

#include <vector>

#include "platform/window/drag_drop.h"

class CForm;
class CPane;
class CDragDrop;

class CDropTarget : public MDropTarget {
 public:
  CDropTarget(CForm* form, Hwnd hwnd) : mForm(form), mHwnd(hwnd) {}

  Hwnd Window() const { return mHwnd; }
  CForm* Form() const { return mForm; }
  // Panes offered drops when the form refuses; a pane leaves before it goes.
  void AddPane(CPane* pane);
  void RemovePane(CPane* pane);
  // What is being dragged while the target holds a drag; null otherwise.
  const DropData* Data() const { return mHeld ? &mData : nullptr; }
  // The form or pane that accepted the drag (null when none did).
  CPane* AcceptingPane() const { return mPane; }

  std::uint32_t DragEnter(const DropData& data, Point client, WParam keyState) override;
  std::uint32_t DragOver(Point client, WParam keyState) override;
  void DragLeave() override;
  std::uint32_t Drop(const DropData& data, Point client, WParam keyState) override;

 private:
  Point PanePoint(Point client) const;
  void Track(Point client, bool inside, bool left);
  void Release();

  CForm* mForm;
  Hwnd mHwnd;
  std::vector<CPane*> mPanes;
  CPane* mPane = nullptr;     // the accepting pane; null when the form accepted
  bool mFormAccepted = false;
  bool mHeld = false;
  DropData mData;
  Point mLast;
};

// The window layer's drop targets (null until the program installs them; tests install
// their own).
extern CDragDrop* gDragDrop;
void InstallDropTargets(CDragDrop* drops);
