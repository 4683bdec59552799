// Modal forms and the live-form list. RunModalForm builds a form, disables the window
// behind it and runs the event loop until the form goes away, then answers whether it was
// accepted. Modal levels stack at most 10 deep; each remembers the in-modal flag before
// it, its form, the dialog owner window before it and the window it disabled (the form of
// the level below, else the main window). A level's form ends the level's loop when it is
// disposed (CForm::Dispose clears the in-modal flag); popping the level restores the flag
// saved for it, so an outer modal loop goes on. Other windows opened inside a level (a
// script's list window) end no loop when they go.
//
// Any handler may dispose the form it runs in. Code that calls into a form and may lose
// it registers it first (AddLiveForm), calls, then asks ReleaseLiveForm: true means the
// form is gone and must not be touched (disposal removes every registration). Main
// thread only.
#pragma once

#include <cstdint>

#include "platform/window/window_types.h"

class CBureaucrat;
class CDirector;
class CForm;

constexpr int kMaxModalLevels = 10;

// Runs form modally: with id not 0 it enters a level and builds the form (InitForm with
// parameter and owner); with 0 the caller built it and entered the level. Answers the
// level's own answer (whether its form was accepted; a modal opened inside it keeps its
// own); false (and a beep) without a form, at 10 levels, or when the form does not open.
bool RunModalForm(CForm* form, std::int16_t id, void* parameter, CBureaucrat* owner);
// RunModalForm for a form that holds its caller's state (a request or an outcome on the
// caller's stack). The modal loop also ends when the event loop does (the program quitting,
// or a headless run without input): a form still open then goes with this call, before
// that state does. Forms that may stay open after the call use RunModalForm.
bool RunModalFormInCall(CForm* form, std::int16_t id, void* parameter, CBureaucrat* owner);
// Pushes a level (at 10 levels: logged and refused, answers false), sets the in-modal flag
// and disables the application's menus; without a form the target is asked to become the
// target again.
bool EnterModalState(CForm* form);
// Pops a level; with none left the menus come back.
void ExitModalState();
// The levels themselves: push answers false at 10 levels; pop answers the dialog owner
// window now in force.
bool PushModalState(CForm* form);
Hwnd PopModalState();
int ModalDepth();
// The form of the innermost modal level; null when none runs.
CForm* InnermostModalForm();
// True when no level holds a form whose After has not run.
bool NoModalFormActive();
// The owner of alerts and dialogs: the active window when the desktop has one, else the
// main window.
Hwnd GetDialogParentWindow();
// Whether a record window of that FORM id opens modeless (never inside a modal level).
bool UseModelessRecordWindow(std::int16_t id);
// The preference for modeless record windows (off until the preferences set it).
extern bool gModelessRecordWindows;

// The live-form list: a director may be registered several times.
void AddLiveForm(CDirector* form);
// Removes one registration; true when there was none (the form was disposed since).
bool ReleaseLiveForm(CDirector* form);
// Disposal: removes every registration of the form.
void ForgetLiveForm(CDirector* form);
// Whether a modal level runs form (its own level, which its disposal ends).
bool RunsInModalLevel(const CForm* form);
// The form's answer to the level it runs in (accepted or not; a level starts not accepted).
// A form that runs in no level of its own (a script's list window over a modal form)
// answers nothing.
void AnswerModalLevel(const CForm* form, bool accepted);
// The innermost level's answer; false with no level.
bool InnermostModalAnswer();
// Disposal: ends the level form runs in and no other. The innermost level's loop stops
// (the in-modal flag is cleared); a level below a running one stops when the levels above
// it have ended (the flag the next level restores is cleared).
void EndModalLevel(const CForm* form);
// Disposal: the modal levels forget the form.
void ForgetModalForm(CForm* form);
// The director among the desktop's windows (normal, then floating) that is object; null
// when it no longer exists.
CDirector* FindWindowForObject(const void* object);
