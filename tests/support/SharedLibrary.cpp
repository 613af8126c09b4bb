// The one source of the test builds' shared libraries of the runner and the
// game, whose objects all come from the archives and object files they are
// linked from.
