// A series of WCNF problems on a growing clause set (the lexicographic
// optimisation writes one per group): the file made by editing the previous
// one must be byte for byte the file written from scratch.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "core/encoding/AgregatorLexico.h"
#include "tests/Support.h"

using namespace Minisat;

namespace {

class Probe : public Agregator {
   public:
    Probe() : Agregator(RunOptions(), 0) {}
    void agregate(std::vector<std::vector<int>>&, std::vector<int>&, ClauseSet&, const char*, const char*, int&,
                  bool) override {}
    using Agregator::printWcnfFormula;
    using Agregator::WcnfTrace;
};

void addRandomClauses(ClauseSet& cls, std::mt19937& rng, int count) {
    for (int i = 0; i < count; ++i) {
        std::vector<int> c;
        for (int k = 0, len = (int)(rng() % 4); k < len; ++k) c.push_back((int)(rng() % 2000) - 1000 + (k == 0));
        c.erase(std::remove(c.begin(), c.end(), 0), c.end());
        cls.add(0, c);
    }
}

TEST(WcnfSeries, EveryFileEqualsTheFileWrittenFromScratch) {
    test::TempDir dir;
    const std::string series = dir.file("series.wcnf");
    std::mt19937 rng(3);
    for (int round = 0; round < 4; ++round) {
        Probe p;
        Probe::WcnfTrace trace;
        ClauseSet cls;
        addRandomClauses(cls, rng, 5);
        std::vector<Weight> weights = {1, 2, 4, 8};
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE("round " + std::to_string(round) + ", step " + std::to_string(step));
            // Growth past 10 and 100 clauses changes the header's length; a
            // new weight list changes the top weight: both need a full write.
            addRandomClauses(cls, rng, (int)(rng() % 8));
            if (rng() % 10 == 0) weights.push_back((Weight)(rng() % 1000));
            std::vector<int> soft;
            for (size_t k = 0; k < weights.size(); ++k) soft.push_back((int)(rng() % 500) + 1);
            std::vector<Weight> w(weights.begin(), weights.begin() + (long)soft.size());
            if (rng() % 3 == 0) soft.resize(soft.size() / 2), w.resize(soft.size());  // a shorter soft part
            if (step % 13 == 12) {
                // Another program changed the file: it is written anew.
                test::writeFile(series, rng() % 2 ? "p wcnf 1 1 1\n" : test::readFile(series) + "1 0\n");
            }
            // A new file each time: rewriting one makes the file system flush it.
            const std::string scratch = dir.file("scratch-" + std::to_string(round) + "-" + std::to_string(step));
            p.printWcnfFormula(series, 2000, soft, w, cls, &trace);
            p.printWcnfFormula(scratch, 2000, soft, w, cls);
            ASSERT_EQ(test::readFile(series), test::readFile(scratch));
        }
    }
}

TEST(WcnfSeries, AFileAsLeftIsEditedNotRewritten) {
    test::TempDir dir;
    const std::string series = dir.file("series.wcnf");
    Probe p;
    Probe::WcnfTrace trace;
    ClauseSet cls;
    cls.add(0, {1, -2});
    cls.add(0, {3});
    p.printWcnfFormula(series, 4, {-1}, {5}, cls, &trace);
    EXPECT_EQ(test::readFile(series), "p wcnf 4 3 6\n6 1 -2 0\n6 3 0\n5 -1 0\n");

    // A mark in the hard part, the size and time of the file kept: the
    // edited file still holds it, so the hard part was not written again.
    int fd = open(series.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "7", 1, 13), 1);
    struct timespec times[2] = {trace.file.st_atim, trace.file.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);
    cls.add(0, {-3, 4});
    p.printWcnfFormula(series, 4, {2, -4}, {2, 3}, cls, &trace);
    EXPECT_EQ(test::readFile(series), "p wcnf 4 5 6\n7 1 -2 0\n6 3 0\n6 -3 4 0\n2 2 0\n3 -4 0\n");

    // Without reuse the series is written from scratch every time.
    p.setWcnfReuse(false);
    cls.add(0, {2});
    p.printWcnfFormula(series, 4, {1}, {5}, cls, &trace);
    EXPECT_EQ(test::readFile(series), "p wcnf 4 5 6\n6 1 -2 0\n6 3 0\n6 -3 4 0\n6 2 0\n5 1 0\n");
}

// The lexicographic optimisation, run once with reuse and once without: the
// solver keeps a copy of every problem it is given, and every copy, as well
// as the result, must be the same both ways.
TEST(WcnfSeries, LexicographicRunsWriteTheSameFiles) {
    test::TempDir dir;
    const std::string solver = dir.file("keep-and-solve");
    test::writeScript(solver,
                      "n=$(ls \"$(dirname \"$1\")\" | grep -c '^copy-')\n"
                      "cp \"$1\" \"$(dirname \"$1\")/copy-$n\"\n"
                      "exec " +
                          test::exactMaxSat() + " \"$1\"\n");
    // Distances of three bits over variables 1..9, three of them fixed to
    // 0, 1 and 5 and one free: three groups in either order.
    for (bool lexMin : {true, false}) {
        std::string files[2];
        for (bool reuse : {true, false}) {
            std::string sub = dir.file(std::string(lexMin ? "min" : "max") + (reuse ? "-reuse" : "-scratch"));
            mkdir(sub.c_str(), 0755);
            ClauseSet cls;
            for (int l : {-1, -2, -3, 4, -5, -6, 7, -8, 9}) cls.add(0, {l});
            std::vector<std::vector<int>> bvs = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
            std::vector<int> weights = {1, 2, 1, 3};
            int limitVar = 13;
            AgregatorLexico a(RunOptions(), 0, lexMin);
            a.setWcnfReuse(reuse);
            testing::internal::CaptureStdout();
            a.agregate(bvs, weights, cls, solver.c_str(), (sub + "/out").c_str(), limitVar, true);
            std::string out = testing::internal::GetCapturedStdout();
            int copies = 0;
            while (test::fileExists(sub + "/copy-" + std::to_string(copies))) {
                files[reuse] += test::readFile(sub + "/copy-" + std::to_string(copies)) + "--\n";
                ++copies;
            }
            EXPECT_GE(copies, 2) << out;
            files[reuse] += test::readFile(sub + "/out.cnf");
        }
        EXPECT_EQ(files[true], files[false]) << (lexMin ? "leximin" : "leximax");
    }
}

}  // namespace
