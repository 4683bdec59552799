/*
 * Passes one window's drag to whoever accepted it on entry. DragEnter offers the data to the form,
 * then to the joined panes, and remembers the taker; later moves, the leave and the drop go to
 * that taker without asking again. Release clears this state when the drag ends, so nothing
 * carries over to the next one.
 */
#include "ui/framework/drop_target.h"

#include <algorithm>

#include "foundation/process_state.h"
#include "ui/framework/form.h"
#include "ui/framework/pane.h"

CDragDrop* gDragDrop = nullptr;

void InstallDropTargets(CDragDrop* drops) { gDragDrop = drops; }

namespace {
const ProcessStateReset kReset([] { gDragDrop = nullptr; });
}  // namespace

void CDropTarget::AddPane(CPane* pane) {
  if (pane && std::find(mPanes.begin(), mPanes.end(), pane) == mPanes.end()) mPanes.push_back(pane);
}

void CDropTarget::RemovePane(CPane* pane) {
  mPanes.erase(std::remove(mPanes.begin(), mPanes.end(), pane), mPanes.end());
  // A pane that goes while it holds the drag ends it, so no later move or drop uses its pointer;
  // DragOver then answers DROPEFFECT_NONE.
  if (mPane == pane) {
    mPane = nullptr;
    Release();
  }
}

Point CDropTarget::PanePoint(Point client) const {
  if (!mPane) return client;
  // Client (10, 20) over a pane scrolled to (0, 100) gives (10, 120).
  return {client.x + mPane->originH, client.y + mPane->originV};
}

void CDropTarget::Track(Point client, bool inside, bool left) {
  if (mFormAccepted && mForm) mForm->TrackDrag(client, 0, inside, left);
  else if (mPane) mPane->TrackDrag(PanePoint(client), 0, inside, left);
}

void CDropTarget::Release() {
  mHeld = false;
  mFormAccepted = false;
  mPane = nullptr;
  mData = {};
}

std::uint32_t CDropTarget::DragEnter(const DropData& data, Point client, WParam keyState) {
  Release();
  mData = data;
  mHeld = true;
  mLast = client;
  if (mForm && mForm->AcceptDrag(*this, keyState, client)) {
    mFormAccepted = true;
  } else {
    // The innermost shown pane under the pointer that joined the target and accepts.
    for (auto it = mPanes.rbegin(); it != mPanes.rend(); ++it) {
      CPane* pane = *it;
      const Point p{client.x + pane->originH, client.y + pane->originV};
      if (!pane->IsVisible() || !pane->frame.Contains(p)) continue;
      // Set before the question, so AcceptingPane() already names this pane while it decides; a
      // refusal clears it.
      mPane = pane;
      if (pane->AcceptDrag(*this, keyState, p)) break;
      mPane = nullptr;
    }
  }
  if (!mFormAccepted && !mPane) {
    Release();
    return DROPEFFECT_NONE;
  }
  return DragOver(client, keyState);
}

std::uint32_t CDropTarget::DragOver(Point client, WParam) {
  mLast = client;
  if (mHeld) Track(client, true, false);
  return mHeld ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void CDropTarget::DragLeave() {
  // The leave brings no point, so the last one seen serves. Tracking comes before Release, which
  // forgets the taker.
  if (mHeld) Track(mLast, false, true);
  Release();
}

std::uint32_t CDropTarget::Drop(const DropData&, Point client, WParam) {
  mLast = client;
  if (!mHeld) return DROPEFFECT_NONE;
  Track(client, true, false);
  if (mFormAccepted && mForm) mForm->DropData(*this);
  else if (mPane) mPane->DropData(*this);
  Release();
  // The drop was taken: the source hears that it was copied.
  return DROPEFFECT_COPY;
}
