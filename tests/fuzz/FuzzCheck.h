// An invariant of a fuzz target: a broken one aborts, which libFuzzer reports
// with the input that broke it.
#ifndef vantrel_tests_fuzz_FuzzCheck_h
#define vantrel_tests_fuzz_FuzzCheck_h

#include <cstdio>
#include <cstdlib>

inline void check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "invariant broken: %s\n", what);
        abort();
    }
}

#endif
