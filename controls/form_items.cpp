#include "controls/form_items.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "controls/border.h"
#include "controls/edit_text.h"
#include "controls/icon_pane.h"
#include "controls/popup.h"
#include "controls/scroll_pane.h"
#include "controls/slider.h"
#include "controls/static_text.h"
#include "controls/status_text.h"
#include "controls/tab_control.h"
#include "controls/toolbar.h"
#include "controls/web_view.h"
#include "controls/x_button.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/inert_controls.h"
#include "ui/framework/window.h"

namespace {

constexpr char kMenuLetters[] = "FELCSQRWH";
constexpr char kOmega[] = "\xCE\xA9";  // "Ω"

std::string Localised(const std::string& text) {
  Str255 p;
  StringToPStr(text, p);
  LocaliseSpelling(p);
  return PStrToString(p);
}

FormItemSpec SpecOf(const CForm& form, const CTemplate& item, Point offset) {
  FormItemSpec spec;
  spec.kind = item.kind;
  spec.flags = item.flags;
  spec.itemID = item.itemID;
  spec.title = item.title;
  spec.text = item.text;
  spec.comment = item.comment;
  spec.hSizing = item.hSizing;
  spec.vSizing = item.vSizing;
  const bool small = item.fontsize < 12;
  spec.fontCode = small ? 3 : 0;
  spec.fontSize = small ? 9 : 12;
  spec.fontStyle = item.fontstyle;
  spec.bounds = Rect{ScaleRound(item.bounds.left, form.scale), ScaleRound(item.bounds.top, form.scale),
                     ScaleRound(item.bounds.right, form.scale), ScaleRound(item.bounds.bottom, form.scale)}
                    .Offset(offset.x, offset.y);
  spec.just = item.just;
  spec.groupNumber = spec.resId = item.res_id;
  spec.framePat = item.framePat;
  spec.fillPat = item.fillPat;
  spec.titleWidth = item.titleWidth;
  spec.format = item.format;
  spec.type = item.type;
  spec.layer = item.layer;
  return spec;
}

CXRadioGroup* GroupOf(CForm& form, std::int16_t number, bool& made) {
  made = false;
  for (std::int32_t i = 1; i <= form.radioGroups->Count(); ++i) {
    auto* group = static_cast<CXRadioGroup*>(form.radioGroups->ItemAt(i));
    if (group->groupNumber == number) return group;
  }
  auto* group = new CXRadioGroup(&form, number);
  form.radioGroups->Append(group);
  made = true;
  return group;
}

void Reserve(std::set<char>& used, char c) { used.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(c)))); }

}  // namespace

void AssignMnemonic(CXButton& button, std::set<char>& used) {
  if (auto* push = dynamic_cast<CXOButton*>(&button); push && (push->isDefault || push->isCancel)) return;
  const std::string title = button.storedTitle;
  const std::size_t start = title.rfind("Customer", 0) == 0 ? 1 : 0;
  for (std::size_t i = start; i < title.size(); ++i) {
    const auto c = static_cast<unsigned char>(title[i]);
    if (!std::isalnum(c)) continue;
    const char upper = static_cast<char>(std::toupper(c));
    if (used.count(upper)) continue;
    used.insert(upper);
    if (!gModalRunning) button.SetMnemonic(upper);
    return;
  }
}

namespace {

// What the maker of one item needs; a maker may change kind (icon buttons are kind 13).
struct ItemBuild {
  CForm& form;
  CXWindow* window;
  CView* parent;
  FormItemSpec& spec;
  std::int16_t item;
  std::int16_t& kind;
  std::set<char>& used;
  std::int16_t storedFontSize;
};

CPane* MakeSlider(ItemBuild& b) {
  auto* slider = new CSlider;
  slider->InitFromItem(b.parent, b.form, b.spec, b.item);
  return slider;
}

// Kinds 1 to 3: push, default and cancel buttons, sliders ("@SLID") and icon buttons.
CPane* MakeButton(ItemBuild& b) {
  FormItemSpec& spec = b.spec;
  if (spec.title == "@SLID") return MakeSlider(b);
  IconTitle icon;
  if (ParseIconTitle(spec.title, icon)) {
    auto* button = new CXIconPane;
    button->InitFromItem(icon.inWindow ? b.window : b.parent, b.form, spec, b.item, icon.icon);
    button->ApplyTitle(icon);
    b.kind = 13;
    return button;
  }
  const double s = b.form.scale;
  spec.bounds.top -= ScaleRound(2, s);
  spec.bounds.bottom += ScaleRound(2, s);
  auto* button = new CXOButton;
  button->isCancel = spec.kind == 2;
  button->InitFromItem(b.parent, b.form, spec, b.item, spec.kind == 1);
  if (spec.kind == 1) b.form.defaultItem = b.item;
  if (spec.kind == 2) b.form.cancelItem = b.item;
  if (spec.title.rfind("OK", 0) == 0) b.used.erase('O');
  AssignMnemonic(*button, b.used);
  return button;
}

CPane* MakeCheckBox(ItemBuild& b) {
  b.spec.title = Localised(b.spec.title);
  b.spec.text = Localised(b.spec.text);
  auto* box = new CXCheckBox;
  box->InitFromItem(b.parent, b.form, b.spec, b.item);
  AssignMnemonic(*box, b.used);
  return box;
}

// The first radio button of a group is its selected one.
CPane* MakeRadioButton(ItemBuild& b) {
  b.spec.title = Localised(b.spec.title);
  b.spec.text = Localised(b.spec.text);
  bool made = false;
  CXRadioGroup* group = GroupOf(b.form, b.spec.groupNumber, made);
  auto* radio = new CXRadioButton;
  radio->InitFromItem(b.parent, b.form, group, b.spec, b.item);
  if (made) CXRadioGroup::SelectButton(group, radio);
  AssignMnemonic(*radio, b.used);
  return radio;
}

// Popups sit a little taller than stored; one without a title and narrower than 25 points
// is only its arrow.
CPane* MakePopup(ItemBuild& b) {
  FormItemSpec& spec = b.spec;
  const double s = b.form.scale;
  spec.text = Localised(spec.text);
  if (!spec.title.empty() && spec.title.back() == '.') spec.title.back() = ' ';
  spec.titleWidth = static_cast<std::int16_t>(spec.titleWidth * s);
  if (b.form.formID == -1) spec.bounds = spec.bounds.Offset(0, ScaleRound(2, s));
  const std::int32_t h = ScaleRound(4, s);
  spec.bounds.top += 4 - h;
  spec.bounds.bottom += h - 4;
  spec.bounds = spec.bounds.Offset(0, ScaleRound(2, s) - 2);
  if (spec.title.empty() && ScaleRound(25, s) >= spec.bounds.Width()) {
    spec.bounds.right = spec.bounds.left + static_cast<std::int32_t>(GetSysMetricValue(SM_CXVSCROLL) / s);
    spec.titleWidth = 0;
  } else if (b.storedFontSize < 10) {
    spec.bounds = spec.bounds.Offset(0, ScaleRound(3, s) - 3);
    spec.titleWidth = static_cast<std::int16_t>(spec.titleWidth + ScaleRound(6, s) - 6);
  }
  auto* popup = new CPopup;
  popup->InitFromItem(b.parent, b.form, spec, b.item);
  return popup;
}

// A text ending in "@" is a link; the text "Ω" marks the window's smallest size; the item
// "T_STATUS" is the window's status line, which can show progress.
CPane* MakeStaticText(ItemBuild& b) {
  FormItemSpec& spec = b.spec;
  CXStaticText* text = nullptr;
  if (!spec.text.empty() && spec.text.back() == '@')
    text = new CURLText;
  else if (spec.itemID == kStatusTextItemId)
    text = new CStatusText;
  else
    text = new CXStaticText;
  const bool omega = spec.text == kOmega;
  if (auto* link = dynamic_cast<CURLText*>(text)) {
    spec.text = Localised(spec.text.substr(0, spec.text.size() - 1));
    link->InitFromItem(b.parent, b.form, spec, b.item);
    link->SplitLink();
  } else {
    if (omega) spec.text.clear();
    else spec.text = Localised(spec.text);
    text->InitFromItem(b.parent, b.form, spec, b.item);
  }
  if (omega) {
    text->sizeTag = true;
    Rect content;
    b.window->GetFrame(content);
    b.form.sizeLimits.left = spec.bounds.right;
    b.form.sizeLimits.top = std::min(spec.bounds.bottom, content.Height() - ScaleRound(16, b.form.scale));
  }
  return text;
}

CPane* MakeEditText(ItemBuild& b) {
  b.form.hasNoEditItems = false;
  auto* edit = new CXEditText;
  edit->InitFromItem(b.parent, b.form, b.spec, b.item);
  return edit;
}

CPane* MakeBorder(ItemBuild& b) {
  if (b.spec.kind == 9 && b.spec.framePat == 99) {
    auto* bevel = new CBevelBorder;
    bevel->InitFromItem(b.parent, b.form, b.spec);
    return bevel;
  }
  auto* border = new CXBorder;
  border->InitFromItem(b.parent, b.form, b.spec);
  return border;
}

CPane* MakeList(ItemBuild& b) { return b.form.InstallListPane(b.spec, b.item); }

// An item's scroll pane (CForm::InstallScrollPane): a framed border in the item's place
// and, inside it, a scroll pane with a vertical bar and no size box, at its origin.
CPane* MakeItemScrollPane(CForm& form, const Rect& frame, std::uint8_t hSizing, std::uint8_t vSizing) {
  if (!form.window) return nullptr;
  auto* border = new CBorder;
  border->InitBorder(form.window, &form, frame, hSizing, vSizing, 1);
  border->wantsClicks = true;  // on to the scroll pane and its content
  Rect inside;
  border->GetFrame(inside);
  auto* scroller = new CScrollPane;
  scroller->InitPane(border, &form, static_cast<std::int16_t>(inside.Width()), static_cast<std::int16_t>(inside.Height()),
                     inside.left, inside.top, ELASTIC, ELASTIC);
  scroller->MakeScrollBars(false, true);
  return scroller;
}

CPane* MakePicture(ItemBuild& b) { return b.form.InstallPicturePane(b.spec, b.item); }

CPane* MakeWebView(ItemBuild& b) {
  auto* web = new CWebView;
  web->InitFromItem(b.parent, b.form, b.spec);
  return web;
}

// The items after a tab control go on its pages.
CPane* MakeTabs(ItemBuild& b) {
  auto* tabs = new CTabControl;
  tabs->InitFromItem(b.parent, b.form, b.spec, b.item);
  b.form.currentTab = tabs;
  if (!b.form.firstTab) b.form.firstTab = tabs;
  else if (!b.form.secondTab) b.form.secondTab = tabs;
  return tabs;
}

using ItemMaker = CPane* (*)(ItemBuild&);

// The maker of each FORM item kind; null for a kind no window has.
ItemMaker MakerOf(std::int16_t kind) {
  static constexpr ItemMaker kMakers[] = {
      nullptr,         MakeButton,   MakeButton,  MakeButton,   MakeCheckBox, MakeRadioButton,
      MakePopup,       MakeStaticText, MakeEditText, MakeBorder,  MakeBorder,   MakeList,
      MakePicture,     nullptr,      MakeWebView, MakeSlider,   MakeTabs,
  };
  return kind >= 0 && std::size_t(kind) < std::size(kMakers) ? kMakers[kind] : nullptr;
}

// The letters the new buttons may not take as mnemonics: the menu bar's, and those of the
// buttons and tabs already in the form (appended items), else "O" for OK.
std::set<char> UsedMnemonics(const CForm& form, std::int16_t first) {
  std::set<char> used;
  if (!gModalRunning)
    for (const char* c = kMenuLetters; *c; ++c) used.insert(*c);
  if (first <= 0) {
    used.insert('O');
    return used;
  }
  for (const CForm::Item& existing : form.items) {
    if (auto* button = dynamic_cast<CXButton*>(existing.pane);
        button && existing.kind >= 1 && existing.kind <= 5 && button->GetMnemonic())
      Reserve(used, button->GetMnemonic());
    if (auto* tabs = dynamic_cast<CTabControl*>(existing.pane))
      for (const std::string& title : tabs->titles)
        for (const char c : title)
          if (std::isalnum(static_cast<unsigned char>(c))) Reserve(used, c);
  }
  return used;
}

}  // namespace

void AppendFormItems(CForm& form, const std::vector<CTemplate>& templates, std::int16_t first, Point offset) {
  CXWindow* window = form.Window();
  if (!window) return;
  std::set<char> used = UsedMnemonics(form, first);
  form.currentTab = nullptr;
  form.items.resize(static_cast<std::size_t>(first) + templates.size());
  for (std::size_t n = 0; n < templates.size(); ++n) {
    FormItemSpec spec = SpecOf(form, templates[n], offset);
    const auto item = static_cast<std::int16_t>(first + static_cast<std::int16_t>(n) + 1);
    form.ItemHook(spec);
    std::int16_t kind = spec.kind;
    const ItemMaker maker = MakerOf(spec.kind);
    if (!maker) {
      // Definitions also come from scripts and files: a kind no window has is refused.
      LogMessage("[ERROR] missing item: kind %d of item %d (CForm::AppendItemsFromBlob)", spec.kind, item);
      form.abortOpening = true;
      continue;
    }
    ItemBuild build{form, window, form.GetItemParent(window, form.currentTab, spec), spec, item, kind, used,
                    templates[n].fontsize};
    CPane* pane = maker(build);
    if (!pane) continue;
    if (form.formID < 0) {
      if (!(spec.flags & kItemEnabled)) pane->DisableAll();
      if (!(spec.flags & kItemVisible)) pane->Hide();
    }
    pane->name = spec.itemID;
    pane->helpText = spec.comment;
    pane->layer = spec.layer;
    if (pane->hwnd == window->hwnd || pane->TopWindow() == window) pane->Refresh();
    form.items[static_cast<std::size_t>(item - 1)] = {pane, kind};
  }
}

CPane* MakeInertItemControl(CView* parent, CForm& form, const CTemplate& item, const Rect& place) {
  FormItemSpec spec = SpecOf(form, item, {0, 0});
  spec.bounds = place;
  spec.flags = static_cast<std::int16_t>(spec.flags & ~kItemVisible);  // hidden: no input reaches it
  switch (spec.kind) {
    case 1: case 2: case 3: {
      if (strcasecmp(spec.title.c_str(), "@SLID") == 0) break;  // a slider, below
      IconTitle icon;
      if (ParseIconTitle(spec.title, icon)) {
        auto* button = new CXIconPane;
        button->InitFromItem(parent, form, spec, 0, icon.icon);
        button->ApplyTitle(icon);
        return button;
      }
      auto* button = new CXOButton;
      button->InitFromItem(parent, form, spec, 0, spec.kind == 1);
      return button;
    }
    case 4: {
      spec.title = Localised(spec.title);
      spec.text = Localised(spec.text);
      auto* box = new CXCheckBox;
      box->InitFromItem(parent, form, spec, 0);
      return box;
    }
    case 5: {
      spec.title = Localised(spec.title);
      spec.text = Localised(spec.text);
      auto* radio = new CXRadioButton;
      radio->InitFromItem(parent, form, nullptr, spec, 0);
      return radio;
    }
    case 6: {
      spec.text = Localised(spec.text.substr(0, std::min<std::size_t>(spec.text.find(';'), 31)));
      spec.titleWidth = static_cast<std::int16_t>(std::lround(spec.titleWidth * form.scale));
      auto* popup = new CPopup;
      popup->InitFromItem(parent, form, spec, 0);
      return popup;
    }
    case 7: {
      spec.text = spec.text == kOmega ? std::string() : Localised(spec.text);
      auto* text = new CXStaticText;
      text->InitFromItem(parent, form, spec, 0);
      return text;
    }
    case 8: {
      if (!spec.text.empty() && spec.text[0] == '<') spec.text.clear();
      auto* edit = new CXEditText;
      edit->InitFromItem(parent, form, spec, 0);
      return edit;
    }
    case 11: case 14:
      spec.title.clear();
      spec.framePat = 4;
      spec.fillPat = 20;
      [[fallthrough]];
    case 9: case 10: {
      if (spec.kind == 9 && spec.framePat == 99) {
        auto* bevel = new CBevelBorder;
        bevel->InitFromItem(parent, form, spec);
        return bevel;
      }
      auto* border = new CXBorder;
      border->InitFromItem(parent, form, spec);
      return border;
    }
    case 15: break;
    default: return nullptr;  // pictures and tab panels the designer draws itself
  }
  auto* slider = new CSlider;
  slider->InitFromItem(parent, form, spec, 0);
  return slider;
}

void InstallFormItems() {
  SetInertControlMaker(MakeInertItemControl);
  SetFormItemBuilder(AppendFormItems);
  SetFormToolbarMaker(MakeFormToolbar);
  SetScrollPaneMaker(MakeItemScrollPane);
}
