#include "lib/CallGuard.h"

#include <signal.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <new>
#include <stdexcept>

#include "core/run/OutputFiles.h"
#include "core/solving/CallContainment.h"
#include "core/solving/SolverProcess.h"
#include "minisat/mtl/XAlloc.h"
#include "utils/Fatal.h"
#include "utils/Progress.h"

namespace vantrel {

struct WarningTeeIo {
    static ssize_t write(void* cookie, const char* data, size_t size) {
        WarningTee* t = static_cast<WarningTee*>(cookie);
        // The full size is returned even when the forward write falls short, so a failing caller
        // stream does not put the tee into an error state.
        t->kept.append(data, size);
        if (t->forward != nullptr) fwrite(data, 1, size, t->forward);
        return (ssize_t)size;
    }
};

WarningTee::WarningTee(FILE* f) : forward(f) {
    cookie_io_functions_t io = {};
    io.write = WarningTeeIo::write;
    tee = fopencookie(this, "w", io);
    // Unbuffered, so a warning reaches `kept` and the caller's stream as it is printed.
    if (tee != nullptr) setvbuf(tee, nullptr, _IONBF, 0);
}

// The cookie has no close function, so this ends the tee and leaves the caller's stream open.
WarningTee::~WarningTee() {
    if (tee != nullptr) fclose(tee);
}

std::string WarningTee::text() {
    if (tee != nullptr) fflush(tee);
    std::string t = kept;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
}

static std::mutex oneCallAtATime;

// The core's own mode and streams, put back whatever the ending.
struct CoreModeScope {
    Minisat::FatalMode saved = Minisat::fatalMode();
    CoreModeScope() { Minisat::setFatalMode(Minisat::FatalMode::Throw); }
    ~CoreModeScope() { Minisat::setFatalMode(saved); }
};

[[noreturn]] static void throwError(int status, const std::string& message, const std::string& details,
                                    const std::string& report, bool interrupted) {
    // However the run ended after an interrupt (the solver killed, its
    // verdict missing), the interrupt is what the caller hears.
    if (interrupted) throw Interrupted(Status::SolverOrInterrupt, message, details, report);
    // A status outside the three named cases counts as bad input; there only the message text
    // tells solver failures and exhausted memory apart from a malformed instance.
    switch (status) {
        case (int)Status::FileError:
            throw IoError(Status::FileError, message, details, report);
        case (int)Status::SolverOrInterrupt:
            throw SolverError(Status::SolverOrInterrupt, message, details, report);
        case (int)Status::Usage:
            throw UsageError(message);
        default:
            // The solver ran (or could not) but gave no verdict: a solver error
            // of the program's status 3.
            if (message.rfind("c An error occurs when we collec the optimal solution", 0) == 0)
                throw SolverError(Status::BadInput, message, details, report);
            if (message.find("Out of memory") != std::string::npos)
                throw OutOfMemory(Status::BadInput, message, details, report);
            throw InputError(message, details, report);
    }
}

void guardedCall(FILE* progress, FILE* warnings, const std::function<void()>& body,
                 const std::function<bool()>& interrupted,
                 const std::function<std::string(int, const std::string&)>& report) {
    // An interrupt that ends the running call ends the calls waiting for it:
    // a Ctrl-C ends them all, not one at a time.
    const unsigned interruptionsBefore = Minisat::CallContainment::interruptions();
    std::lock_guard<std::mutex> lock(oneCallAtATime);
    if (Minisat::CallContainment::interruptions() != interruptionsBefore)
        throw Interrupted(Status::SolverOrInterrupt, "c Interrupted before the call started");
    CoreModeScope mode;
    WarningTee tee(warnings);
    Minisat::ProgressScope streams(progress, tee.stream());
    int status = 0;
    std::string message;
    try {
        body();
        if (!interrupted || !interrupted()) return;
        status = (int)Status::SolverOrInterrupt;
        message = "c Interrupted";
    } catch (const Minisat::FatalExit& e) {
        status = e.status;
        message = e.message;
    } catch (const std::bad_alloc&) {
        status = (int)Status::BadInput;
        message = "c ERROR! Out of memory (an allocation failed)";
    } catch (const std::length_error&) {
        status = (int)Status::BadInput;
        message = "c ERROR! Out of memory (a container would exceed its largest size)";
    } catch (const Minisat::OutOfMemoryException&) {
        status = (int)Status::BadInput;
        message = "c ERROR! Out of memory (the SAT solver could not grow)";
    }
    Minisat::endSolverGroup();
    Minisat::removeTemporaries();
    const bool wasInterrupted = interrupted && interrupted();
    if (wasInterrupted && message != "c Interrupted") message = "c Interrupted: " + message;
    const std::string reportText = report ? report(status, message) : std::string();
    // The caller's handlers are back: a Ctrl-C that a call in another thread
    // took goes on to the main thread, where the program hears its Ctrl-C.
    if (wasInterrupted && Minisat::CallContainment::interruptSignal() == SIGINT && gettid() != getpid())
        syscall(SYS_tgkill, getpid(), getpid(), SIGINT);
    throwError(status, message, tee.text(), reportText, wasInterrupted);
}

}  // namespace vantrel
