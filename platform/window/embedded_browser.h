// An embedded browser: a web engine shown over a rectangle of a top-level window, for the
// web view items of windows. The desktop host gives one on WebKitGTK whose view lies over
// the window's drawing; the headless host gives CRecordingBrowser (recording_browser.h),
// which notes what it was asked and reads local pages only far enough for the layer to
// draw their title and links. Main thread only; callbacks come on the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/window_types.h"

class MEmbeddedBrowser {
 public:
  virtual ~MEmbeddedBrowser() = default;

  // Shows the engine over rect (coordinates of the top-level window's image, the client
  // area of a decorated window) or hides it.
  virtual void Place(const Rect& rect, bool shown) = 0;
  virtual void Navigate(const std::string& url) = 0;
  // Shows HTML text; relative links resolve against baseURL ("" none).
  virtual void LoadHTML(const std::string& html, const std::string& baseURL) = 0;
  // Runs JavaScript in the page; done gets whether it ran and its result as JSON text.
  virtual void RunScript(const std::string& script, std::function<void(bool, const std::string&)> done) = 0;
  virtual std::string URL() const = 0;
  virtual std::string Title() const = 0;
  virtual void SetUserAgent(const std::string& agent) = 0;
  virtual void SetDeveloperTools(bool on) = 0;
  virtual void SetContextMenu(bool on) = 0;

  // What the layer draws for an engine that does not draw on the display itself: lines of
  // text, the page's title first; empty for an engine that draws.
  virtual std::vector<std::string> DrawnLines() const { return {}; }
  // A user's click on drawn line n (a link): follows it.
  virtual void FollowLine(std::size_t) {}

  // Asked before each navigation with its URL and whether the user started it (a click on
  // a link); false stops it.
  std::function<bool(const std::string&, bool)> decideNavigation;
  // A message the page posted (window.webkit.messageHandlers.brantovale.postMessage(text)).
  std::function<void(const std::string&)> pageMessage;
  // The page, its title or its address changed.
  std::function<void()> changed;
};
