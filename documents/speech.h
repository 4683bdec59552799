// Speaking text aloud: whether speech can be used in this run (the user's speech preference
// and a voice of the installed engine, decided once), the one voice that speaks at a time,
// and its end: cut off on command, released in idle time once it has finished, stopped at
// shutdown. Without speech every call does nothing. Main thread only.
#pragma once

#include <string>

// Whether speech can be used: decided by the first call (the preference 'spek' on and the
// engine able to make a voice), remembered for the rest of the run.
bool InitSpeech();
// Stops anything being said, then speaks UTF-8 text without waiting.
void SpeakText(const std::string& text);
// Cuts off and releases the current voice.
void StopSpeaking();
// Releases the current voice without cutting it off.
void ReleaseVoice();
// Idle time: a voice that has finished is released.
void SpeechIdle();
// Whether a voice is current (speaking, or finished but not yet released).
bool SpeechVoiceCurrent();
// Holds the current voice where it is, or lets a held one go on: whether it is held now
// (false without a voice). A new text, Stop and the voice's release end the hold.
bool PauseOrResumeSpeaking();
bool SpeechPaused();
