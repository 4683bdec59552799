// A function of a library the test's stubs cannot have: LAZY_ABSENT_NAME is set by the
// build, one name for each library made from this file.
extern "C" int LAZY_ABSENT_NAME() { return 1; }
