// The selection rules of a list pane, apart from its drawing: a CSet of highlighted rows,
// the anchor row from which Shift extends, the focus row the arrow keys move, and the
// pane's selection flags. Clicks, drags, arrow keys, Space, Select All and Invert
// Selection change them as the list pane's users know them; every change reports the rows
// whose highlight changed (for redrawing) and the supervisor is told through notify
// (the pane sends its item id | 0x40000000). Main thread; owned by its pane.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CSet;

// Flags of list panes.
constexpr std::uint16_t kListSelectable = 0x8000;
constexpr std::uint16_t kListSingle = 0x4000;
constexpr std::uint16_t kListLiveNotify = 0x2000;
constexpr std::uint16_t kListDoubleClickIsEnter = 0x1000;
constexpr std::uint16_t kListClickToggles = 0x0800;

// Key characters of list keys other than the arrows (ui/framework/key_characters.h).
constexpr std::int16_t kKeyEnter = 3, kKeySpace = 32;

class CListSelection {
 public:
  using Notify = std::function<void()>;
  explicit CListSelection(std::int32_t rows = 0);
  ~CListSelection();
  CListSelection(const CListSelection&) = delete;
  CListSelection& operator=(const CListSelection&) = delete;

  std::uint16_t flags = kListSelectable | kListLiveNotify;
  bool focusRowMode = true;
  Notify notify;  // the supervisor hears a change

  std::int32_t Rows() const { return mRows; }
  // The owner changed the row count: the set's capacity follows, the focus row is clamped.
  void SetRows(std::int32_t rows);
  CSet& Set() { return *mSet; }
  bool IsSelected(std::int32_t row) const;
  std::int32_t Count() const;
  std::int32_t First() const;  // -1 when none
  std::int32_t Last() const;
  std::int32_t anchor = 0;
  std::int32_t focusRow = 0;

  // Selects one row; with extend (multi-selection) adds it. Set anchor moves the anchor. No
  // notification.
  void SelectRow(std::int32_t row, bool extend, bool setAnchor);
  void SelectAll();   // notifies
  void SelectNone();  // notifies
  void Invert();      // notifies; nothing in single-selection mode

  // The press of a click on row (outside 0 .. rows-1: above or below the rows). The
  // rows whose highlight changed, or false when the click changes nothing (a pane that is
  // not selectable). Notifies at once with the live flag.
  bool Press(std::int32_t row, bool shift, bool ctrl, std::vector<std::int32_t>* changed = nullptr);
  // The pointer moved to row while the button is down.
  void TrackTo(std::int32_t row, bool shift, bool ctrl, std::vector<std::int32_t>* changed = nullptr);
  // The button is released: the supervisor is told.
  void Release();
  // Up, Down and Space; true when the key was a list key. target: the row to scroll to
  // (-1 none).
  bool Key(std::int16_t key, bool shift, bool ctrl, std::int32_t* target = nullptr);

 private:
  void Apply(std::int32_t row, bool shift, bool ctrl, bool firstPass);
  void ChangedSince(const CSet& before, std::vector<std::int32_t>* changed);
  void ClampFocus();
  void Tell() const {
    if (notify) notify();
  }

  std::int32_t mRows;
  std::unique_ptr<CSet> mSet;
  std::int32_t mTrackRow = -1;
  bool mDragSelects = true;  // what a Ctrl-drag gives each row entered
  bool mPressed = false;
};
