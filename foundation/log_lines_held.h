// StLogLinesHeld: inside its scope the calling thread's log lines are counted and dropped,
// for a trial run whose words, if any, the real work says again (so they are said once).
#pragma once

class StLogLinesHeld {
 public:
  StLogLinesHeld();
  ~StLogLinesHeld();
  StLogLinesHeld(const StLogLinesHeld&) = delete;
  StLogLinesHeld& operator=(const StLogLinesHeld&) = delete;
  // The lines dropped so far.
  int Count() const { return mCount; }

 private:
  int mCount = 0;
  int* mOuter;
};

// For LogMessage: counts a line when this thread is inside a StLogLinesHeld (true: the line
// is dropped).
bool LogLineHeld();
