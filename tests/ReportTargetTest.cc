// The JSON report never destroys a file.  A report named as a file of the
// run (its outputs, its lock), however spelt, is a usage error that writes
// nothing; a report named as the input is never written, not even for a
// usage error.  Only a regular file, or a name under which nothing stands,
// is replaced; a FIFO or a character device is written in place, the file
// of standard output through it, and a folder or a socket is refused before
// anything is written.
//
// No real device node is ever a report here unless the run cannot replace
// it: as root a character device is made in the test's own folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/Support.h"

namespace {

using nlohmann::json;

const std::string agents = "p cnf 3 3\n-1 -2 0\ns 1\n1 0\n2 0\n3 0\ns 1\n1 0\n-3 0\ns 2\n2 0\n3 0\nw 3 2\n";
const std::string hint = "c see vantrel --help\n";

// Every entry of `dir` (hidden ones too) with what it holds: the bytes of a
// file (through a link), "<dir>" for a folder.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        entries[e.path().filename().string()] = e.is_directory() ? "<dir>" : test::readFile(e.path().string());
    return entries;
}

// vantrel in.txt out -d hamming -a sum -path EXACT -report REPORT, run in `dir`.
test::RunResult runWithReport(const test::TempDir& dir, const std::string& report,
                              const test::RunSetup& setup = test::RunSetup()) {
    return test::runVantrel(
        {"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", test::exactMaxSat(), "-report", report}, dir.path(),
        setup);
}

// ---------------------------------------------------------------------------
// A report named as a file of the run

struct RunFileCase {
    std::string name;
    std::string report;
    std::string distance;  // "hamming", or a word that is a usage error of its own
    std::string line;      // the usage error
};
void PrintTo(const RunFileCase& c, std::ostream* os) { *os << c.name; }

const std::string overwrites = "c The report would overwrite a file of the run: ";

const RunFileCase runFileCases[] = {
    {"the result", "out.cnf", "hamming", overwrites + "out.cnf"},
    {"the problem", "out.wcnf", "hamming", overwrites + "out.wcnf"},
    {"the costs", "out.opt", "hamming", overwrites + "out.opt"},
    {"the lock, not there yet", "out.lock", "hamming", overwrites + "out.lock"},
    {"the result spelt another way", "./sub/../out.cnf", "hamming", overwrites + "./sub/../out.cnf"},
    {"a link to the problem", "alias.json", "hamming", overwrites + "alias.json"},
    // Another usage error: the report is not written over the input.
    {"the input, on another usage error", "in.txt", "manhattan", "c Unknown distance: manhattan"},
};

class ReportOnARunFile : public ::testing::TestWithParam<RunFileCase> {};

TEST_P(ReportOnARunFile, UsageErrorAndNothingWritten) {
    const RunFileCase& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), agents);
    for (const char* earlier : {"out.cnf", "out.wcnf", "out.opt"}) test::writeFile(dir.file(earlier), "earlier\n");
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_symlink("out.wcnf", dir.file("alias.json"));
    const auto before = snapshot(dir.path());
    test::RunResult r = test::runVantrel(
        {"in.txt", "out", "-d", c.distance, "-a", "sum", "-path", test::exactMaxSat(), "-report", c.report},
        dir.path());
    EXPECT_EQ(r.status, 64) << r.out << r.err;
    EXPECT_EQ(r.err, c.line + "\n" + hint);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(snapshot(dir.path()), before) << "a file was written or removed";
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("alias.json")));
}

INSTANTIATE_TEST_SUITE_P(Table, ReportOnARunFile, ::testing::ValuesIn(runFileCases), test::ByName());

// ---------------------------------------------------------------------------
// What stands under the report's name

struct TargetCase {
    const char* name;
    std::function<void(const test::TempDir&)> check;
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

mode_t kindOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

json statusOf(const std::string& text) {
    json j = json::parse(text, nullptr, false);
    return j.is_object() ? j["status"] : json("not a JSON object: " + text);
}

// A FIFO: written in place, read here (opened for reading and writing, so
// that the run's open does not wait); it stays a FIFO.
void fifoWrittenInPlace(const test::TempDir& dir) {
    ASSERT_EQ(mkfifo(dir.file("f").c_str(), 0644), 0);
    int fd = open(dir.file("f").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    test::RunResult r = runWithReport(dir, "f");
    EXPECT_EQ(r.status, 0) << r.err;
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, (size_t)n);
    close(fd);
    EXPECT_EQ(kindOf(dir.file("f")), S_IFIFO) << "the FIFO was replaced";
    EXPECT_EQ(statusOf(got), 0);
}

// A character device: as root one made here with the numbers of /dev/null
// (a run that replaced it would destroy only that node); otherwise
// /dev/null itself, which an unprivileged run cannot replace.
void characterDeviceWrittenInPlace(const test::TempDir& dir) {
    std::string device = dir.file("null");
    bool made = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    int probe = made ? open(device.c_str(), O_WRONLY) : -1;  // a folder mounted nodev refuses it
    if (probe >= 0) close(probe);
    if (probe < 0 && geteuid() == 0) {
        std::cout << "no character device can be made here: case not run\n";
        return;
    }
    if (probe < 0) device = "/dev/null";
    test::RunResult r = runWithReport(dir, device);
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << device << " was replaced";
    EXPECT_EQ(st.st_rdev, makedev(1, 3));
}

// Standard output redirected to a file, named through /proc (a name no run
// can rename onto): the report follows what the run printed there.
void standardOutputWrittenThrough(const test::TempDir& dir) {
    test::RunSetup setup;
    setup.stdoutPath = dir.file("log");
    test::RunResult r = runWithReport(dir, "/proc/self/fd/1", setup);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = test::readFile(dir.file("log"));
    EXPECT_EQ(log.rfind("c Options activated\n", 0), 0u) << log;
    size_t report = log.find("\n{\n");
    ASSERT_NE(report, std::string::npos) << log;
    EXPECT_NE(log.substr(0, report).find("c Compilation time"), std::string::npos) << log;
    EXPECT_EQ(statusOf(log.substr(report + 1)), 0);
}

// A link to a regular file: the link stays, its target holds the report.
void linkFollowed(const test::TempDir& dir) {
    std::filesystem::create_directory(dir.file("data"));
    test::writeFile(dir.file("data/old.json"), "{}\n");
    std::filesystem::create_symlink("data/old.json", dir.file("r.json"));
    test::RunResult r = runWithReport(dir, "r.json");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kindOf(dir.file("r.json")), S_IFLNK) << "the link was replaced";
    EXPECT_EQ(statusOf(test::readFile(dir.file("data/old.json"))), 0);
}

// A folder or a socket: refused with one line, status 1, before anything
// is written.
void refused(const test::TempDir& dir, const std::string& name, const std::string& kind) {
    test::RunResult r = runWithReport(dir, name);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.err, "c ERROR! The report " + name + " is " + kind + ": nothing written\n");
    EXPECT_EQ(r.out.find("Problem Statistics"), std::string::npos) << r.out;
    for (const char* output : {"out.wcnf", "out.opt", "out.cnf", "out.lock"})
        EXPECT_FALSE(test::fileExists(dir.file(output))) << output;
}

void folderRefused(const test::TempDir& dir) {
    std::filesystem::create_directory(dir.file("d"));
    refused(dir, "d", "a directory");
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("d")));
}

void socketRefused(const test::TempDir& dir) {
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = dir.file("s");
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(s, (sockaddr*)&addr, sizeof addr), 0);
    refused(dir, "s", "a socket");
    EXPECT_EQ(kindOf(path), S_IFSOCK);
    close(s);
}

const TargetCase targetCases[] = {
    {"a FIFO is written in place", fifoWrittenInPlace},
    {"a character device is written in place", characterDeviceWrittenInPlace},
    {"standard output is written through", standardOutputWrittenThrough},
    {"a link is followed", linkFollowed},
    {"a folder is refused", folderRefused},
    {"a socket is refused", socketRefused},
};

class ReportTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ReportTarget, NeverDestroyed) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), agents);
    GetParam().check(dir);
}

INSTANTIATE_TEST_SUITE_P(Table, ReportTarget, ::testing::ValuesIn(targetCases), test::ByName());

// A report that cannot be written (its folder does not exist) is one more
// line naming it and why: a success then ends with status 1, a failure
// keeps its own status.
TEST(ReportUnwritable, OneLineNamingTheFileAndWhy) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), agents);
    const std::string line = "c ERROR! Could not write the report no/r.json: No such file or directory\n";
    test::RunResult r = runWithReport(dir, "no/r.json");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, line);
    test::writeFile(dir.file("in.txt"), "p cnf 1 1\ns x\n");
    r = runWithReport(dir, "no/r.json");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "PARSEINT ERROR! Line 2: Unexpected char: x\n" + line);
}

// A run refused by the lock of its output name touches none of the files,
// its report included: an earlier run's report stays as it was, none
// appears where there was none; the refusal goes to the terminal alone.
TEST(ReportUnderTheLock, ARefusedRunWritesNone) {
    for (const bool earlierReport : {true, false}) {
        test::TempDir dir;
        test::writeFile(dir.file("in.txt"), agents);
        for (const char* earlier : {"out.cnf", "out.wcnf", "out.opt"}) test::writeFile(dir.file(earlier), "earlier\n");
        if (earlierReport) test::writeFile(dir.file("r.json"), "{\"status\": 0}\n");
        // Held here, as by another run still writing `out`.
        const int lock = ::open(dir.file("out.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
        const auto before = snapshot(dir.path());
        test::RunResult r = runWithReport(dir, "r.json");
        ::close(lock);
        EXPECT_EQ(r.status, 1) << earlierReport;
        EXPECT_EQ(r.err, "c ERROR! Another run is writing out: out.lock is locked\n");
        EXPECT_EQ(snapshot(dir.path()), before) << (earlierReport ? "the earlier report" : "no report") << " changed";
    }
}

}  // namespace
