// Fuzz target: the command line.  Each input is a list of words (separated
// by line feeds, at most 16 words of at most 64 bytes); the built program
// runs with them as its arguments, in a folder holding a few fixtures: an
// instance "a", a CNF "b.cnf" that is also an instance, and a fake solver
// "s" in the only folder of PATH (it prints "o 0" and "s OPTIMUM FOUND").
// A '/' or NUL in a word becomes '_', so that every name stays in the folder.
//
// Whatever the words, the run must end (within 20 s) by exiting, never by a
// signal, with a status the README documents: 0 success (also the usage
// text), 1 file error, 2 solver failure or interrupt, 3 malformed input, no
// optimum, memory, 64 a malformed command line.  It must leave the fixtures
// unchanged (an output is never written over the input; a fixture named like
// an output of the run, and not its input, may be replaced) and create no file
// but the outputs of its output name W (the second word): W.wcnf, W.opt,
// W.cnf, W.cnfs, and the files named after -report and -table-file; no
// temporary file and no lock file stay behind.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzCheck.h"

namespace {

std::string folder;

const char* const agents = "p cnf 3 3\n-1 -2 0\ns 1\n1 0\n2 0\n3 0\ns 1\n1 0\n-3 0\ns 2\n2 0\n3 0\nw 3 2\n";
const char* const cnf = "p cnf 3 3\n1 2 0\n-1 3 0\n-2 -3 0\n";
const char* const solver = "#!/bin/sh\necho 'o 0'\necho 's OPTIMUM FOUND'\n";

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    return names;
}

void removeTree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        for (const std::string& e : entries(path)) removeTree(path + "/" + e);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// A fresh folder with the fixtures.
void setUp() {
    for (const std::string& e : entries(folder)) removeTree(folder + "/" + e);
    writeFile(folder + "/a", agents);
    writeFile(folder + "/b.cnf", cnf);
    mkdir((folder + "/bin").c_str(), 0755);
    writeFile(folder + "/bin/s", solver);
    chmod((folder + "/bin/s").c_str(), 0755);
}

std::vector<std::string> wordsOf(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size && words.size() <= 16; ++i) {
        char c = (char)data[i];
        if (c == '\n') {
            words.emplace_back();
            continue;
        }
        if (c == '/' || c == '\0') c = '_';
        if (words.back().size() < 64) words.back() += c;
    }
    if (words.size() > 16) words.resize(16);
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/vantrel-fuzz-cl.XXXXXX";
    check(mkdtemp(tmpl) != nullptr, "a temporary folder");
    folder = tmpl;
    atexit([] { removeTree(folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> words = wordsOf(data, size);
    setUp();
    const std::string path = "PATH=" + folder + "/bin";

    pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(120);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(VANTREL_BIN)};
        for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        char* envp[] = {const_cast<char*>(path.c_str()), nullptr};
        execve(VANTREL_BIN, argv.data(), envp);
        _exit(121);
    }
    int st = 0;
    bool ended = false;
    for (int i = 0; i < 20000 && !ended; ++i) {
        ended = waitpid(pid, &st, WNOHANG) == pid;
        if (!ended) usleep(1000);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    check(ended, "the run ends within 20 s");
    check(WIFEXITED(st), "the run ends by exiting, not by a signal");
    int status = WEXITSTATUS(st);
    check(status != 120 && status != 121, "the program was started");
    check(status == 0 || status == 1 || status == 2 || status == 3 || status == 64, "a documented exit status");

    // The names the run may write: those of its output name, the JSON
    // report and the table file it was asked for.  A fixture under such a name may be replaced
    // or removed (the results of an earlier run of that name), unless it is
    // the run's input.
    std::set<std::string> outputs;
    if (words.size() >= 2)
        for (const char* ext : {".wcnf", ".opt", ".cnf", ".cnfs"}) outputs.insert(words[1] + ext);
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == "-report" || words[i] == "-table-file") outputs.insert(words[i + 1]);
    auto mayWrite = [&](const std::string& name) { return name != words[0] && outputs.count(name) > 0; };
    if (!mayWrite("a")) check(readFile(folder + "/a") == agents, "the instance fixture is unchanged");
    if (!mayWrite("b.cnf")) check(readFile(folder + "/b.cnf") == cnf, "the CNF fixture is unchanged");
    check(readFile(folder + "/bin/s") == solver, "the solver fixture is unchanged");
    std::set<std::string> allowed = outputs;
    allowed.insert({"a", "b.cnf", "bin"});
    for (const std::string& e : entries(folder)) check(allowed.count(e) > 0, "no file outside the output names");
    check(entries(folder + "/bin").size() == 1, "nothing written beside the solver");
    return 0;
}
