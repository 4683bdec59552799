// MFormToolbar: what a form asks of its toolbar (form.h's InsertToolbar and script
// buttons). The toolbar pane lives with the controls (controls/toolbar.h), which install
// its maker; the form keeps the toolbar through this interface. Main thread.
#pragma once

#include <cstdint>
#include <string>

class MFormToolbar {
 public:
  virtual ~MFormToolbar() = default;
  // Adds a tool with the icon, command and title, laid out and drawn.
  virtual void AddScriptTool(std::int16_t icon, std::int32_t command, const std::string& title) = 0;
  // The title of the tool of the command; false when no tool has it.
  virtual bool ToolTitle(std::int32_t command, std::string& title) const = 0;
};
