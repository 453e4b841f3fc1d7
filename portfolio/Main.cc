// maxsat-portfolio FILE.wcnf: the shipped MaxSAT solver of vantrel (run by
// scripts/clasp-maxsat).  It chooses what solves the file: Sat4j alone when
// a soft weight exceeds clasp's bound, the first set-up alone on one core,
// else one set-up per core (Portfolio.h), and says which on a comment line;
// when the soft weights sum beyond clasp's bound, Sat4j after the set-ups if
// none of them answered.
//
// Set-ups, in order of preference (on one core the first runs alone; on k
// cores the first k, up to the length of the list): defaultSetUps() below,
// chosen on the hard merging problems of bench/README.md, each one adding
// bounds that the ones before it miss.
//
// Environment, for tests and campaigns: CLASP_MAXSAT_CORES (how many cores
// to use instead of the CPU affinity's count), CLASP_MAXSAT_SETUPS
// ("NAME=COMMAND;NAME=COMMAND", each command split at blanks), and
// CLASP_MAXSAT_SAT4J (the command of the solver with 64-bit weights).
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "portfolio/Portfolio.h"
#include "portfolio/WcnfWeights.h"

using portfolio::SetUp;

namespace {

constexpr uint64_t claspWeightMax = 2147483647;  // 2^31 - 1

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    return w;
}

std::string joined(const std::vector<std::string>& argv) {
    std::string s;
    for (const std::string& w : argv) s += (s.empty() ? "" : " ") + w;
    return s;
}

// The program's own engine beside this program (build/vantrel-maxsat), ""
// when it is not there.
std::string enginePath() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string path(self, (size_t)n);
    path = path.substr(0, path.rfind('/') + 1) + "vantrel-maxsat";
    return access(path.c_str(), X_OK) == 0 ? path : "";
}

// The shipped set-ups in order of preference (bench/README.md has the
// measurements).
std::vector<SetUp> defaultSetUps() {
    const std::string stratified = "--opt-strategy=usc,oll,stratify", minimal = "--opt-usc-shrink=min";
    std::vector<SetUp> list = {
        // raises the lower bound core by core with subset-minimal cores: the
        // best single set-up on merging problems, alone on one core
        {"core-guided", {"clasp", "--opt-strategy=usc", minimal}},
        // clasp's defaults: lowers the upper bound model by model
        {"model-guided", {"clasp"}},
        // core-guided on the heaviest soft clauses first
        {"stratified", {"clasp", stratified}},
        // the same with subset-minimal cores and clasp's set-up for crafted
        // problems: the best bounds where the sources conflict most
        {"stratified-crafty-min", {"clasp", stratified, "--configuration=crafty", minimal}},
        // the descent with other random choices: each seed finds other
        // good models first
        {"model-guided-seed-1", {"clasp", "--seed=1", "--rand-freq=0.02"}},
        {"stratified-min", {"clasp", stratified, minimal}},
        {"model-guided-seed-3", {"clasp", "--seed=3", "--rand-freq=0.02"}},
        {"stratified-crafty", {"clasp", stratified, "--configuration=crafty"}},
        // from nine cores on: measured alone only (bench/README.md)
        {"one-per-core", {"clasp", "--opt-strategy=usc,one,stratify"}},
        {"model-guided-seed-2", {"clasp", "--seed=2", "--rand-freq=0.02"}},
        {"stratified-trendy", {"clasp", stratified, "--configuration=trendy"}},
        {"stratified-disjoint", {"clasp", "--opt-strategy=usc,oll,disjoint,stratify"}},
        {"stratified-min-seed-1", {"clasp", stratified, minimal, "--seed=1", "--rand-freq=0.01"}},
        {"k-stratified", {"clasp", "--opt-strategy=usc,k,0,stratify"}},
        {"model-guided-restarts", {"clasp", "--restart-on-model"}},
        {"pmres-stratified", {"clasp", "--opt-strategy=usc,pmres,stratify"}},
    };
    // From four cores on, the program's engine: its lower bounds meet the
    // costs the others find, which it takes on its input to harden with.
    const std::string engine = enginePath();
    if (!engine.empty()) list.insert(list.begin() + 3, SetUp{"engine", {engine, "-bounds-from-stdin"}, true});
    if (list.size() > (size_t)portfolio::maxSetUps) list.resize(portfolio::maxSetUps);
    return list;
}

std::vector<SetUp> setUps() {
    const char* text = getenv("CLASP_MAXSAT_SETUPS");
    std::vector<SetUp> found;
    if (text != nullptr) {
        std::istringstream in(text);
        for (std::string item; std::getline(in, item, ';');) {
            size_t eq = item.find('=');
            if (eq == std::string::npos) continue;
            std::vector<std::string> name = words(item.substr(0, eq)), command = words(item.substr(eq + 1));
            if (!name.empty() && !command.empty()) found.push_back({name[0], command});
        }
    }
    if (!found.empty()) return found;
    return defaultSetUps();
}

size_t cores() {
    const char* text = getenv("CLASP_MAXSAT_CORES");
    if (text != nullptr && atoi(text) > 0) return (size_t)atoi(text);
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return (size_t)CPU_COUNT(&set);
}

// The solver with 64-bit weights.
std::vector<std::string> sat4jCommand() {
    const char* text = getenv("CLASP_MAXSAT_SAT4J");
    if (text != nullptr && !words(text).empty()) return words(text);
    return {"java", "-jar", "/usr/share/java/org.ow2.sat4j.maxsat.jar"};
}

// Runs `argv` with `wcnf` in place of the portfolio.
[[noreturn]] void runAlone(std::vector<std::string> argv, const std::string& wcnf) {
    argv.push_back(wcnf);
    std::vector<char*> args;
    for (std::string& w : argv) args.push_back(&w[0]);
    args.push_back(nullptr);
    execvp(args[0], args.data());
    portfolio::printComment("cannot run " + argv[0] + ": " + strerror(errno));
    portfolio::printLine("s UNKNOWN");
    exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE.wcnf\n", argv[0]);
        return 64;
    }
    const std::string wcnf = argv[1];
    const uint64_t weight = portfolio::largestSoftWeight(wcnf, claspWeightMax);
    if (weight > claspWeightMax) {
        const std::vector<std::string> sat4j = sat4jCommand();
        portfolio::printComment("soft weight " + std::to_string(weight) + " exceeds clasp's bound " +
                                std::to_string(claspWeightMax) + ": solved by sat4j (" + joined(sat4j) + ")");
        runAlone(sat4j, wcnf);
    }
    // clasp adds up the weights of the soft clauses that its simplifications
    // bring to one literal, and refuses a sum beyond its bound at once ("s
    // UNKNOWN").  The sum of all the soft weights within the bound keeps any
    // of them within it; beyond, clasp runs first, and Sat4j if no set-up
    // answers or finds a model.
    const bool summed = portfolio::softWeightSum(wcnf, claspWeightMax) > claspWeightMax;
    std::vector<SetUp> chosen = setUps();
    const size_t n = std::min(cores(), std::min(chosen.size(), (size_t)portfolio::maxSetUps));
    chosen.resize(n);
    if (n == 1) {
        portfolio::printComment("one core: " + chosen[0].name + " alone (" + joined(chosen[0].argv) + ")");
        if (!summed) runAlone(chosen[0].argv, wcnf);
    } else {
        std::string list;
        for (const SetUp& s : chosen) list += (list.empty() ? "" : ", ") + s.name + " (" + joined(s.argv) + ")";
        portfolio::printComment(std::to_string(n) + " set-ups on " + std::to_string(n) + " cores: " + list);
    }
    portfolio::installTeardown();
    constexpr int unanswered = -1;
    const int status = portfolio::runPortfolio(chosen, wcnf, summed ? unanswered : 1);
    if (status != unanswered) return status;
    const std::vector<std::string> sat4j = sat4jCommand();
    portfolio::printComment("no answer, and the soft weights sum beyond clasp's bound " +
                            std::to_string(claspWeightMax) + ": solved by sat4j (" + joined(sat4j) + ")");
    runAlone(sat4j, wcnf);
}
