/*
 * Moves one item's template into the fields of a modal form and back. EditItemProperties hands the
 * form a copy; Before keeps a pointer to it, fills the controls and then runs ItemHit for the
 * kind, which calls AdjustForKind to show the fields that kind uses. Later hits on the kind, the
 * number format or the resource box lay the form out again. After writes the controls back through
 * the same pointer, so the copy has to outlive the form.
 */
#include "ui/designer/item_properties.h"

#include <algorithm>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "ui/framework/form_item.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"

// Index 0 is format 1. Two popup entries come before these, so format f is entry f + 2: format 3,
// "0;(0)", is entry 5. Reordering the names would change what stored formats mean.
const char* const kNumberFormatNames[20] = {
    "0;-0",         "0.00;-0.00",       "0;(0)",          "0.00;(0.00)",     "0 DB;0 CR",
    "0.00 DB;0.00 CR", "0;0 CR",        "0.00;0.00 CR",   "0.000;-0.000",    "0.########;-0.########",
    "0.##;-0.##",   "0.####;-0.####",   "0.00##;-0.00##", "0.0000;-0.0000",  "0.0;-0.0",
    "0.000000;-0.000000", "0.####;-0.#### no thousands sep", "0.00;-0.00 no thousands sep", "0.0e0",
    "0.0xxxxx unlocalised (printf)"};

std::string NumberFormatEntry(int index) {
  std::string entry = kNumberFormatNames[index];
  // The last is printf's and keeps its point.
  if (index < 19) std::replace(entry.begin(), entry.end(), '.', char(DecimalSeparator));
  return entry;
}

namespace {

// Popup entries and the template values they stand for.
constexpr std::int16_t kJustValues[] = {0, 1, -1};
constexpr std::uint8_t kHValues[] = {0, 1, 5};
constexpr std::uint8_t kVValues[] = {2, 3, 5};

// Gives the 1-based popup entry of a value, or 0 when the table lacks it: 5 in kHValues is entry
// 3, while 4 gives 0 and Before then leaves the popup as it stands.
template <typename T, std::size_t N>
std::int16_t EntryOf(const T (&values)[N], int value) {
  for (std::size_t i = 0; i < N; ++i)
    if (values[i] == value) return std::int16_t(i + 1);
  return 0;
}

struct FlagBox {
  std::int16_t item, flag;
};
constexpr FlagBox kFlagBoxes[] = {{CEditTemplate::kVisible, 0x20}, {CEditTemplate::kEnabled, 0x10},
                                  {CEditTemplate::kAutoSizeH, 0x02}, {CEditTemplate::kAutoSizeW, 0x01},
                                  {CEditTemplate::kUseResource, 0x04}};

}  // namespace

bool CEditTemplate::Before(void* parameter) {
  mTemplate = static_cast<CTemplate*>(parameter);
  const CTemplate& t = *mTemplate;
  if (scriptWindow) {
    HideItem(kLayer);
    HideItem(kLayerLabel);
  }
  if (auto* formats = dynamic_cast<MFormItem*>(GetPane(kNumberFormat)))
    for (int i = 0; i < 20; ++i) formats->AppendChoice(NumberFormatEntry(i));
  SetPopupItem(kNumberFormat, t.format > 0 ? std::int16_t(t.format + 2) : 1);
  if (scriptWindow)
    if (auto* kinds = dynamic_cast<MFormItem*>(GetPane(kKind)))
      kinds->SetChoices("Default Button;Cancel Button;Plain Button;Check Box;Radio Button;Popup Menu;Static Text;"
                        "Editable Text;Box;Line;List;Picture;(-;Web View;(-;Tab Panel");
  // In the script window's list the entry number equals the kind; the two "(-" separators take up
  // 13 and 15 so that Web View stays 14 and Tab Panel 16. A kind of 0 or less shows as 1.
  SetPopupItem(kKind, t.kind > 0 ? t.kind : 1);
  SetTextString(kText, t.text);
  SetTextString(kTitle, t.title);
  SetTextString(kItemID, t.itemID);
  SetTextString(kTip, t.comment);
  if (t.kind == 5) SetTextString(kGroup, t.groupID);
  if (std::int16_t e = EntryOf(kJustValues, t.just)) SetPopupItem(kJust, e);
  if (std::int16_t e = EntryOf(kHValues, t.hSizing)) SetPopupItem(kHSizing, e);
  if (std::int16_t e = EntryOf(kVValues, t.vSizing)) SetPopupItem(kVSizing, e);
  SetLong(kFillPat, t.fillPat);
  SetLong(kFramePat, t.framePat);
  SetLong(kResID, t.res_id);
  SetLong(kLayer, t.layer);
  SetPopupItem(kType, t.type > 0 ? t.type : 1);
  for (const FlagBox& box : kFlagBoxes) SetChecked(box.item, (t.flags & box.flag) != 0);
  if (scriptWindow || t.kind == 14) {
    SetPopupItem(kFrameChoice, t.framePat == 4 ? 2 : 1);
    SetPopupItem(kFillChoice, t.fillPat == 20 ? 2 : 1);
  }
  // Laid out for the kind before the first shown field takes the focus.
  ItemHit(kKind);
  // The ItemHit above needs the item ID and title already loaded: with the ID field still empty it
  // would put B_OK into any default button.
  const bool shown = CForm::Before(parameter);
  SelectItem(kItemID);
  return shown;
}

void CEditTemplate::AdjustForKind(std::int16_t kind) {
  // Both labels are reset first, because kinds 12, 14 and 16 rename the text label and the next
  // kind would otherwise inherit "URL:" or "Tabs:".
  SetTextString(kGroupLabel, "Group ID:");
  SetTextString(kTextLabel, "Text:");
  for (std::int16_t item : {kGroup, kJust, kType, kResID, kNumberFormat, kTitleLabel, kTitle, kTextLabel, kText,
                            kUseResource, kGroupLabel})
    HideItem(item);
  // Named arrays: a list chosen by ?: would be a copy whose elements die with the expression.
  const std::int16_t choices[] = {kFrameChoice, kFillChoice};
  const std::int16_t patterns[] = {kFramePat, kFillPat, kFrameLabel, kFillLabel};
  if (scriptWindow)
    for (std::int16_t item : choices) HideItem(item);
  else
    for (std::int16_t item : patterns) HideItem(item);
  if (!scriptWindow) ShowItem(kLayer);
  const auto show = [this](std::initializer_list<std::int16_t> list) {
    for (std::int16_t item : list) ShowItem(item);
  };
  const bool useResource = IsSet(kUseResource);
  switch (kind) {
    case 1: case 2: case 3: case 4: show({kTitleLabel, kTitle}); break;
    case 5: show({kGroup, kGroupLabel, kTitleLabel, kTitle}); break;
    case 6:
      if (!scriptWindow) show({kUseResource});
      if (useResource) show({kResID, kTitleLabel, kTitle});
      else show({kTextLabel, kText, kTitleLabel, kTitle});
      break;
    case 7: case 8:
      show({kJust, kType, kNumberFormat, kTextLabel, kText});
      if (GetPopupItem(kNumberFormat) == 10) {
        show({kGroup, kGroupLabel});
        SetTextString(kGroupLabel, "String");
      }
      break;
    case 9: case 10:
      show({kTitleLabel, kTitle});
      if (scriptWindow) show({kFrameChoice, kFillChoice});
      else show({kFramePat, kFillPat, kFrameLabel, kFillLabel});
      break;
    case 11:
      if (!scriptWindow) show({kUseResource});
      if (useResource) show({kResID});
      break;
    case 12:
      show({kTextLabel, kText});
      SetTextString(kTextLabel, "Img name:");
      break;
    case 13:
      show({kResID, kUseResource});
      // The box is forced on for this kind, whatever the template's flags said.
      SetChecked(kUseResource, true);
      break;
    case 14:
      show({kTextLabel, kText, kFrameChoice});
      SetTextString(kTextLabel, "URL:");
      break;
    case 16:
      show({kTextLabel, kText});
      SetTextString(kTextLabel, "Tabs:");
      break;
    default: break;
  }
}

void CEditTemplate::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == kKind) {
    mKind = GetPopupItem(kKind);
    // Only an empty ID is filled in, and then the title only while it is empty or still "Title":
    // an unnamed item becomes B_OK with the title OK, but B_GO with the title Go keeps both.
    // Before also comes through here, so this can happen on opening.
    if (GetTextString(kItemID).empty() && (mKind == 1 || mKind == 2)) {
      SetTextString(kItemID, mKind == 1 ? "B_OK" : "B_CANCEL");
      const std::string title = GetTextString(kTitle);
      if (title.empty() || title == "Title") SetTextString(kTitle, mKind == 1 ? "OK" : "Cancel");
    }
  }
  if (item == kKind || item == kNumberFormat || item == kUseResource) AdjustForKind(mKind);
}

void CEditTemplate::After() {
  CTemplate& t = *mTemplate;
  // Read first, since the title and pattern rules below go by the new kind.
  t.kind = GetPopupItem(kKind);
  t.title = CutUTF8(GetTextString(kTitle), 255);
  t.text = CutUTF8(GetTextString(kText), 255);
  t.comment = CutUTF8(GetTextString(kTip), 255);
  // A tab panel shows no title field, yet the control may still hold text from before. Other
  // hidden fields are stored as they stand.
  if (t.kind == 16) t.title.clear();
  // Reverses Before: entry 5 gives format 3, entry 1 gives -1.
  const int format = GetPopupItem(kNumberFormat) - 2;
  t.format = std::int8_t(format < 0 ? -1 : format);  // 255 as a byte: no number format
  t.itemID = CutUTF8(GetTextString(kItemID), 19);
  t.groupID = CutUTF8(GetTextString(kGroup), 19);
  // The range check keeps an unset popup from indexing outside the table; the template then keeps
  // its old value.
  if (std::int16_t e = GetPopupItem(kJust); e >= 1 && e <= 3) t.just = kJustValues[e - 1];
  if (std::int16_t e = GetPopupItem(kHSizing); e >= 1 && e <= 3) t.hSizing = kHValues[e - 1];
  if (std::int16_t e = GetPopupItem(kVSizing); e >= 1 && e <= 3) t.vSizing = kVValues[e - 1];
  if (scriptWindow || t.kind == 14) {
    t.framePat = GetPopupItem(kFrameChoice) == 2 ? 4 : 0;
    t.fillPat = GetPopupItem(kFillChoice) == 2 ? 20 : 0;
  } else {
    t.framePat = std::int16_t(GetLong(kFramePat));
    t.fillPat = std::int16_t(GetLong(kFillPat));
  }
  t.res_id = std::int16_t(GetLong(kResID));
  t.layer = std::uint8_t(GetLong(kLayer));
  t.type = std::int8_t(GetPopupItem(kType));
  t.flags = 0;
  for (const FlagBox& box : kFlagBoxes)
    if (IsSet(box.item)) t.flags = std::int16_t(t.flags | box.flag);
  CForm::After();
}

bool EditItemProperties(CTemplate& item, CBureaucrat* owner) {
  // The form writes only to this copy, so a cancelled edit leaves item as it was. scriptWindow
  // stays false here, so boxes and lines get the number fields for their patterns.
  CTemplate edited = item;
  if (!RunModalForm(new CEditTemplate, kItemPropertiesForm, &edited, owner)) return false;
  item = edited;
  return true;
}
