// What every library call does around the core: one call at a time, the
// core's fatal conditions thrown without a word, the progress lines and
// warnings sent where the caller chose (the warnings also kept, as the
// details of an error), and every failure turned into a vantrel::Error.
#ifndef vantrel_lib_CallGuard_h
#define vantrel_lib_CallGuard_h

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "vantrel/vantrel.h"

namespace vantrel {

// The lines written to the warning stream during the call, kept and passed
// on to `forward` (null: kept only).
class WarningTee {
   public:
    explicit WarningTee(FILE* forward);
    ~WarningTee();
    WarningTee(const WarningTee&) = delete;
    WarningTee& operator=(const WarningTee&) = delete;
    FILE* stream() const { return tee; }
    std::string text();

   private:
    FILE* tee = nullptr;
    FILE* forward;
    std::string kept;
    friend struct WarningTeeIo;
};

// Runs `body` as a library call (see above).  `interrupted` tells whether
// the call was interrupted, for a status-2 failure; `report` gives the
// report text of the failed run ("" when none).
void guardedCall(FILE* progress, FILE* warnings, const std::function<void()>& body,
                 const std::function<bool()>& interrupted = nullptr,
                 const std::function<std::string(int, const std::string&)>& report = nullptr);

}  // namespace vantrel

#endif
