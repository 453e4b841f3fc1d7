#include "tests/Support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace test {

TempDir::TempDir() {
    char tmpl[] = "/tmp/vantrel-test-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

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
        struct rlimit lim = {(rlim_t)l.value, (rlim_t)l.value};
        if (setrlimit(l.resource, &lim) != 0) _exit(126);
    }
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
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
        posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
        int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) throw std::runtime_error("posix_spawn failed for " + argv[0]);
    }
    RunResult r;
    int st = 0;
    waitpid(pid, &st, 0);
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
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) _exit(99);
        body();
        fflush(stdout);
        fflush(stderr);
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

}  // namespace test
