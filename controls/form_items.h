// The items of FORM windows: the builder that makes one pane per FORM item in a form (the
// program installs it at start-up with InstallFormItems) and gives buttons their keyboard
// letters. By kind: buttons (1-3; titles "@SLID" make sliders, titles of an icon number
// icon buttons of kind 13), check boxes (4), radio buttons in groups by their group
// number (5, the first of a new group selected), popups (6), static texts (7, "Ω" the
// minimum-size mark, a text ending "@" a link), edit texts (8), group boxes and frames
// (9, 10), the form's list and picture panes (11, 12), web views (14), sliders (15) and
// tab panels (16). Sizes are scaled by the form's scale and rounded to nearest. Main
// thread only.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "ui/framework/form.h"

class CXButton;

// Makes the panes of the templates in form as items first + 1, first + 2, ... moved by
// offset. An item of a kind no window has is logged and makes the form abandon opening.
void AppendFormItems(CForm& form, const std::vector<CTemplate>& templates, std::int16_t first, Point offset);
// Gives a button (not the default or cancel one) the first letter or digit of its title
// (from the second character for "Customer...") not yet used, shown with "&" outside a
// modal level; the letter is used either way.
void AssignMnemonic(CXButton& button, std::set<char>& used);
// The real control of an item, hidden and so inert, in place in parent under form: what the
// window layout designer shows for it (inert_controls.h). Null for pictures and tab panels.
CPane* MakeInertItemControl(CView* parent, CForm& form, const CTemplate& item, const Rect& place);
// Installs AppendFormItems as the forms' item builder, MakeFormToolbar as their toolbar
// maker and MakeInertItemControl as the designer's control maker.
void InstallFormItems();
