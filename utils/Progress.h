// Where the run's own lines go: the progress lines ("c ..." statistics,
// optimum, verbose stages, the listing of merged models) and the warnings
// (header mismatches, the explanation before a failure).  The program sends
// them to standard output and standard error; the library to the streams its
// caller chose, by default nowhere.  A null stream means "nowhere".
#ifndef vantrel_utils_Progress_h
#define vantrel_utils_Progress_h

#include <cstdio>

namespace Minisat {

// The progress stream (standard output unless set), never null: a discarding
// stream stands for "nowhere".
FILE* progressStream();
// The warning stream (standard error unless set), never null.
FILE* warningStream();

// Sets both streams until the scope ends, then puts back the ones before.
class ProgressScope {
   public:
    ProgressScope(FILE* progress, FILE* warnings);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

   private:
    FILE* savedProgress;
    FILE* savedWarnings;
};

}  // namespace Minisat

#endif
