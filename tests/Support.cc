/*
 * Runs programs and functions in child processes for the tests and hands back their exit status
 * and output. runVantrel puts the program path in front and calls run, which starts the child
 * through posix_spawn, or through fork when resource limits are asked for; inChild forks to run a
 * function instead. Output goes to files in a TempDir rather than pipes, so the parent can wait
 * first and read afterwards without the child blocking on a full pipe. Children inherit this
 * process's environment, so shippedSolver must be called before the run that needs its setting.
 */
#include "tests/Support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace test {

TempDir::TempDir() {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/vantrel-test-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = tmpl;
}

TempDir::~TempDir() {
    // With an error code remove_all does not throw on a file error, which would end the process
    // from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A file that cannot be opened reads as "", the same as an empty one; processRunning relies on
// this.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The stream closes on return, so the text is in place before a program is started on it.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string sourcePath(const std::string& rel) { return std::string(VANTREL_SOURCE_DIR) + "/" + rel; }

// The child of a run with a set-up: limits, redirections, then exec.  Only
// async-signal-safe calls between fork and exec.
static pid_t forkWithSetup(char* const* args, const std::string& cwd, const std::string& outPath,
                           const std::string& errPath, const RunSetup& setup) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const RunSetup::Limit& l : setup.limits) {
        // Lowers the soft and the hard limit together, so an unprivileged program cannot raise it
        // again.
        struct rlimit lim = {(rlim_t)l.value, (rlim_t)l.value};
        if (setrlimit(l.resource, &lim) != 0) _exit(126);
    }
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The files are opened before chdir, so relative output paths refer to the caller's folder,
    // not to `cwd`. Status 126 means the set-up failed, 127 that the program could not be started.
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(cwd.c_str()) != 0)
        _exit(126);
    execve(args[0], args, environ);
    _exit(127);
}

RunResult run(const std::vector<std::string>& argv, const std::string& cwd, const RunSetup& setup) {
    TempDir capture;
    std::string outPath = capture.file("stdout"), errPath = capture.file("stderr");
    if (!setup.stdoutPath.empty()) outPath = setup.stdoutPath;
    std::vector<char*> args;
    // The pointers refer to the strings of `argv`, which must live until the child has started.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn offers no way to set resource limits, hence the second path.
    if (!setup.limits.empty()) {
        fflush(nullptr);
        pid = forkWithSetup(args.data(), cwd, outPath, errPath, setup);
        if (pid < 0) throw std::runtime_error("fork failed for " + argv[0]);
    } else {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Actions run in the order added, so here too the folder changes only after the files are
        // open.
        posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
        int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) throw std::runtime_error("posix_spawn failed for " + argv[0]);
    }
    RunResult r;
    int st = 0;
    waitpid(pid, &st, 0);
    // A child killed by signal 9 gives 137.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    if (setup.stdoutPath.empty()) r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

RunResult runVantrel(const std::vector<std::string>& args, const std::string& cwd, const RunSetup& setup) {
    std::vector<std::string> argv{VANTREL_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, cwd, setup);
}

// GCC defines a macro, Clang answers through __has_feature; the nested test keeps other
// preprocessors from parsing that call.
bool underAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

RunResult inChild(const std::function<void()>& body) {
    TempDir capture;
    std::string outPath = capture.file("out"), errPath = capture.file("err");
    // Text still buffered at the fork would be copied into the child and written a second time.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) _exit(99);
        body();
        fflush(stdout);
        fflush(stderr);
        // Skips exit handlers and static destructors, which would otherwise remove folders the
        // parent still uses, such as the one in realSolver.
        _exit(0);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    RunResult r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

const std::string& exactMaxSat() {
    static const std::string path = EXACT_MAXSAT_BIN;
    return path;
}

std::string findInPath(const std::string& name) {
    const char* path = getenv("PATH");
    std::string dirs = path == nullptr ? "" : path;
    // The <= lets an empty last entry count: "/bin:" gives "/bin" and "", and an empty entry means
    // the current folder. An unset PATH is treated as one such entry.
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(at, end - at);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

std::string realSolver(const std::string& name) {
    if (name == "clasp") {
        std::string clasp = findInPath("clasp");
        if (clasp.empty())
            ADD_FAILURE() << "clasp is not in PATH: the RealSolver group needs it (scripts/install-deps.sh)";
        return clasp;
    }
    if (name == "sat4j") {
        const std::string jar = "/usr/share/java/org.ow2.sat4j.maxsat.jar";
        std::string java = findInPath("java");
        if (java.empty() || access(jar.c_str(), R_OK) != 0) {
            ADD_FAILURE() << "sat4j is not installed (java in PATH and " << jar
                          << "): the RealSolver group needs it (scripts/install-deps.sh)";
            return "";
        }
        // One script for the whole run, in a folder removed at exit.
        static TempDir dir;
        std::string script = dir.file("sat4j");
        // exec replaces the shell with java, so a signal sent to the script's process reaches the
        // solver itself.
        writeScript(script, "exec " + java + " -jar " + jar + " \"$1\"\n");
        return script;
    }
    ADD_FAILURE() << "no real solver named " << name;
    return "";
}

std::string shippedSolver() {
    setenv("CLASP_MAXSAT_PORTFOLIO", PORTFOLIO_BIN, 1);
    return sourcePath("scripts/clasp-maxsat");
}

void writeScript(const std::string& path, const std::string& body) {
    writeFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

Clauses toVectors(const Minisat::ClauseSet& cls) {
    Clauses out;
    for (Minisat::ClauseSet::Clause c : cls) out.emplace_back(c.begin(), c.end());
    return out;
}

std::string fakeSolver(const TempDir& dir, const std::string& output) {
    std::string path = dir.file("solver.sh");
    // `output` is the printf format inside single quotes: it must hold no single quote, and a
    // percent sign is written %%.
    writeScript(path, "printf '" + output + "'\n");
    return path;
}

bool processRunning(int pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The state letter follows the program name in parentheses. The name may itself contain ')',
    // so the last one counts: in "42 (a) b) S" the state is S. A process that is gone reads as ""
    // and gives false.
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
        // Tested before the first sleep, so a condition that already holds costs no wait.
        if (done()) return true;
        usleep(5000);
    }
    return false;
}

std::string caseName(const std::string& text) {
    std::string n = text;
    for (char& ch : n)
        if (!isalnum((unsigned char)ch)) ch = '_';
    return n;
}

}  // namespace test
