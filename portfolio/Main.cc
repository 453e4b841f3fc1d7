// maxsat-portfolio FILE.wcnf: the shipped MaxSAT solver of vantrel (run by
// scripts/clasp-maxsat).  It chooses what solves the file and says which on
// a comment line: Sat4j's MaxSAT solver (64-bit weights) when a soft weight
// exceeds clasp's bound of 2^31 - 1, else clasp's core-guided optimisation
// with cores shrunk to subset-minimal ones (--opt-strategy=usc
// --opt-usc-shrink=min), the best single set-up on merging problems
// (bench/README.md).  The chosen solver replaces the process.
//
// Environment, for tests: CLASP_MAXSAT_SAT4J, the command of the solver
// with 64-bit weights (split at blanks).
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "portfolio/WcnfWeights.h"

namespace {

constexpr uint64_t claspWeightMax = 2147483647;  // 2^31 - 1

void printComment(const std::string& text) {
    printf("c clasp-maxsat: %s\n", text.c_str());
    fflush(stdout);
}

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

// Runs `argv` with `wcnf` in place of this process.
[[noreturn]] void runAlone(std::vector<std::string> argv, const std::string& wcnf) {
    argv.push_back(wcnf);
    std::vector<char*> args;
    for (std::string& w : argv) args.push_back(&w[0]);
    args.push_back(nullptr);
    execvp(args[0], args.data());
    printComment("cannot run " + argv[0] + ": " + strerror(errno));
    printf("s UNKNOWN\n");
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
        const char* text = getenv("CLASP_MAXSAT_SAT4J");
        std::vector<std::string> sat4j =
            text != nullptr && !words(text).empty()
                ? words(text)
                : std::vector<std::string>{"java", "-jar", "/usr/share/java/org.ow2.sat4j.maxsat.jar"};
        printComment("soft weight " + std::to_string(weight) + " exceeds clasp's bound " +
                     std::to_string(claspWeightMax) + ": solved by sat4j (" + joined(sat4j) + ")");
        runAlone(sat4j, wcnf);
    }
    runAlone({"clasp", "--opt-strategy=usc", "--opt-usc-shrink=min"}, wcnf);
}
