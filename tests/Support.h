// Shared test helpers: temporary folders, files, and running the built
// program (or any other) with its standard output and error captured.
#ifndef vantrel_tests_Support_h
#define vantrel_tests_Support_h

#include <functional>
#include <string>
#include <vector>

namespace test {

struct RunResult {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// A fresh folder under /tmp, removed with its contents on destruction.
class TempDir {
   public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

   private:
    std::string dir;
};

// What a run may change in the child before it starts the program: resource
// limits (setrlimit of `resource` to `value`, soft and hard), and a file that
// receives standard output instead of the capture (`out` stays empty).
struct RunSetup {
    struct Limit {
        int resource;
        unsigned long long value;
    };
    std::vector<Limit> limits;
    std::string stdoutPath;
};

// Runs `argv` (argv[0] is the program path) in folder `cwd`, standard input
// from /dev/null.
RunResult run(const std::vector<std::string>& argv, const std::string& cwd = ".",
              const RunSetup& setup = RunSetup());

// Runs the built vantrel binary with `args`.
RunResult runVantrel(const std::vector<std::string>& args, const std::string& cwd = ".",
                     const RunSetup& setup = RunSetup());

// Runs `body` in a forked child of the test process with standard output and
// error captured; the status is the child's exit status (0 when `body`
// returns, 128 + signal when killed), so code that ends the process through
// its fatal path can be checked in place.
RunResult inChild(const std::function<void()>& body);

// Whether the program under test is built with AddressSanitizer, which
// reserves terabytes of address space: an address-space limit cannot apply.
bool underAddressSanitizer();

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);

// Path of a file of the source tree, e.g. sourcePath("examples/agents.txt").
std::string sourcePath(const std::string& rel);

}  // namespace test

#endif
