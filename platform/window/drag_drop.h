// Drop targets: a window registers a target (RegisterDragDrop); while something is
// dragged over the screen the layer finds the registered window under the pointer (the
// window itself or its nearest registered parent) and tells its target that the drag
// entered, moved, left or dropped, in the target window's client coordinates. The host
// feeds the drag in: the X11 host from XDND messages, tests and the headless host by
// calling the drag methods themselves.
//
// What is dragged arrives as a DropData: file paths (from a "text/uri-list"), the
// registered formats offered, and text. FilesFromUriList reads an uri-list from outside
// the program: only local "file:" URIs with absolute paths become files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window_types.h"

class CWindowSystem;

constexpr std::uint32_t DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2;

struct DropData {
  std::vector<std::string> files;
  std::vector<std::string> formats;  // registered clipboard formats offered ('QDRX')
  std::string text;
};

// Answers the effect it would take (DROPEFFECT_NONE refuses); keyState holds MK_* bits.
class MDropTarget {
 public:
  virtual ~MDropTarget() = default;
  virtual std::uint32_t DragEnter(const DropData& data, Point client, WParam keyState) = 0;
  virtual std::uint32_t DragOver(Point client, WParam keyState) = 0;
  virtual void DragLeave() = 0;
  virtual std::uint32_t Drop(const DropData& data, Point client, WParam keyState) = 0;
};

// The drop targets of one window system. Targets stay owned by their callers and must be
// revoked before they go; a destroyed window's target is never called.
class CDragDrop {
 public:
  explicit CDragDrop(CWindowSystem& ws) : mWs(ws) {}

  bool RegisterDragDrop(Hwnd hwnd, MDropTarget* target);  // false when one is registered
  void RevokeDragDrop(Hwnd hwnd);

  // A drag at a screen point: entering (with what is dragged), moving, leaving, dropping.
  // Each answers the effect of the target under the pointer (DROPEFFECT_NONE where there
  // is none).
  std::uint32_t DragEnter(const DropData& data, Point screen, WParam keyState);
  std::uint32_t DragOver(Point screen, WParam keyState);
  void DragLeave();
  std::uint32_t Drop(Point screen, WParam keyState);

 private:
  Hwnd TargetAt(Point screen) const;
  void Switch(Hwnd to, Point screen, WParam keyState);

  CWindowSystem& mWs;
  std::map<Hwnd, MDropTarget*> mTargets;
  DropData mData;
  Hwnd mOver = 0;
  std::uint32_t mEffect = DROPEFFECT_NONE;
};

// The local files of an uri-list ("file:///path" lines, "#" comments, CR LF ends),
// percent-decoded; other URIs, relative paths and paths holding NUL are left out.
std::vector<std::string> FilesFromUriList(std::string_view list);
