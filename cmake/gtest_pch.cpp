// The one file of the target whose precompiled GoogleTest header every
// test program reuses; it compiles nothing of its own.
