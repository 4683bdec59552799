// CStretchyText: the in-place editor of a text item in the forms designer. A multi-line
// edit field laid over the item in the item's font at the designer's zoom, where Return
// types a line end and Enter ends the editing (command 8240 to its supervisor). It grows
// and shrinks with its lines and tells its supervisor each time (command 8239), so the
// layout item follows; it never shrinks below its height when the editing began, so a
// box drawn taller than its text keeps its size. Texts beginning with
// "=" are kept as typed (an item's expression, never worked out here). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "controls/edit_text.h"

// Sent to the supervisor: the editor's height changed; the editing ends (Enter).
inline constexpr std::int32_t kStretchyResized = 8239;
inline constexpr std::int32_t kStretchyEndEditing = 8240;

class CStretchyText : public CXEditText {
 public:
  std::int32_t lineHeight = 16;  // pixels a line, from the font (SetFont)
  // Told once when the editor goes (its owner forgets it).
  std::function<void()> onDispose;

  // Over r (the enclosure's coordinates) with the text, the justification ('L', 'C', 'R')
  // and the limit in bytes; it becomes the field being edited with its text selected.
  void InitStretchy(CView* newEnclosure, CBureaucrat* newSupervisor, const Rect& r, char justification,
                    std::int32_t limit, const std::string& text);
  // The font of the family at size x s x scale points of the layout (s the interface scale)
  // with the style bits; the line height follows the font.
  void SetFont(const std::string& family, double size, double scale, std::uint16_t style);

  std::int32_t LineCount() const;
  // The height of the text's lines; the editor is that plus 7 pixels.
  std::int32_t HeightForLines(std::int32_t lines) const { return lines * lineHeight; }
  // Fits the frame to the lines, never below its height when the editing began; 8239
  // when it changed.
  void AdjustToText();

  void KeyDown(std::uint32_t character, int virtualKey) override;
  void TextChanged() override;
  void Dispose() override;

 private:
  bool mAdjusting = false;
  std::int32_t mStartHeight = 0;  // when the editing began
};
