// The WCNF and CNF texts.
//
// A WCNF file is the header, the hard clauses (each after the top weight,
// which exceeds the sum of all soft weights) and the soft unit clauses (each
// after its weight).  A CNF file is the header and the clauses, after the
// projection lines when asked for.
#include "core/encoding/ProblemWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/run/OutputFiles.h"
#include "utils/Fatal.h"
#include "utils/Writer.h"

namespace Minisat {

// One line per clause: `prefix` (the top weight of WCNF, formatted once, with
// its space; empty for CNF), then the literals, each followed by one space,
// then "0\n".
static void putClauses(Writer& out, ClauseSet::const_iterator from, ClauseSet::const_iterator to,
                       const std::string& prefix) {
    out.setClausePrefix(prefix.data(), prefix.size());
    for (; from != to; ++from) out.putClause((*from).begin(), (size_t)(*from).size());
    out.setClausePrefix("", 0);
}
static void putClauses(Writer& out, const ClauseSet& clauses, const std::string& prefix) {
    putClauses(out, clauses.begin(), clauses.end(), prefix);
}

static size_t formatWcnfHeader(char* out, int headerVars, size_t nbClauses, Weight top) {
    char* p = out;
    memcpy(p, "p wcnf ", 7);
    p += 7;
    p += Writer::formatInt(p, headerVars);
    *p++ = ' ';
    p += Writer::formatInt(p, (Weight)nbClauses);
    *p++ = ' ';
    p += Writer::formatInt(p, top);
    *p++ = '\n';
    return (size_t)(p - out);
}

static void putSoftClauses(Writer& out, const std::vector<int>& softClauses, const std::vector<Weight>& weights) {
    for (size_t i = 0; i < softClauses.size(); ++i) {
        out.putIntSpace(weights[i]);
        out.putClause(&softClauses[i], 1);
    }
}

// Length of the soft part's text.
static off_t softBytes(const std::vector<int>& softClauses, const std::vector<Weight>& weights) {
    char text[Writer::maxIntText];
    off_t n = 0;
    for (size_t i = 0; i < softClauses.size(); ++i)
        n += (off_t)(Writer::formatInt(text, weights[i]) + Writer::formatInt(text, softClauses[i])) + 4;
    return n;
}

// The top weight: the sum of the soft weights plus one, refused beyond the
// 64-bit range.
static Weight topWeight(const std::string& fileName, const std::vector<Weight>& weightSoftClauses) {
    Weight sumWeight = 0;
    for (Weight w : weightSoftClauses)
        if (__builtin_add_overflow(sumWeight, w, &sumWeight))
            fatal(stderr, ExitStatus::BadInput, "c The soft-clause weights of %s sum beyond the 64-bit range\n",
                  fileName.c_str());
    Weight top;
    if (__builtin_add_overflow(sumWeight, (Weight)1, &top))
        fatal(stderr, ExitStatus::BadInput, "c The soft-clause weights of %s sum beyond the 64-bit range\n",
              fileName.c_str());
    return top;
}

static bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

[[noreturn]] static void writeFailed(const std::string& fileName, const char* what) {
    int err = errno;
    fatal(stderr, ExitStatus::FileError, "ERROR! Could not write file: %s (%s failed: %s)\n", fileName.c_str(), what,
          strerror(err));
}

// The next file of a series, made from the previous one when it is still
// as written: the header rewritten in place (same length), the hard clauses
// appended since written after the old ones, then the soft part, and the
// file cut at its new end.  False when the file cannot be edited so; nothing
// has been changed then.
bool ProblemWriter::editWcnf(const std::string& fileName, const char* header, size_t headerLength,
                             const std::string& prefix, const std::vector<int>& softClauses,
                             const std::vector<Weight>& weightSoftClauses, const ClauseSet& hard,
                             WcnfTrace& trace) const {
    if (!reuseWcnf || !trace.valid || trace.fileName != fileName || trace.hard != &hard ||
        trace.headerLength != headerLength || trace.prefix != prefix || hard.size() < trace.hardClauses ||
        hard.mark().lits < trace.hardMark.lits || hard.mark().lengths < trace.hardMark.lengths)
        return false;
    int fd = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !sameFile(st, trace.file) || lseek(fd, trace.hardEnd, SEEK_SET) != trace.hardEnd) {
        ::close(fd);
        return false;
    }
    // The file leaves its final name while it is edited, and comes back
    // under it complete: no incomplete problem ever stands under the name.
    const std::string tempName = temporaryNameOf(fileName);
    recordTemporary(tempName);
    if (rename(fileName.c_str(), tempName.c_str()) != 0) {
        forgetTemporary(tempName);
        ::close(fd);
        return false;
    }
    // Until the edit is complete the file opens with a comment line in place
    // of its header: an edit cut short, by a failed write or an interrupt,
    // never leaves a file that looks complete.
    std::string unfinished(headerLength, ' ');
    unfinished.front() = 'c';
    unfinished.back() = '\n';
    if (pwrite(fd, unfinished.data(), headerLength, 0) != (ssize_t)headerLength) writeFailed(fileName, "write");
    Writer out(fd, fileName);
    putClauses(out, hard.from(trace.hardMark), hard.end(), prefix);
    putSoftClauses(out, softClauses, weightSoftClauses);
    out.close();
    off_t end = lseek(fd, 0, SEEK_CUR);
    if (end < 0) writeFailed(fileName, "lseek");
    if (pwrite(fd, header, headerLength, 0) != (ssize_t)headerLength) writeFailed(fileName, "write");
    if (ftruncate(fd, end) != 0) writeFailed(fileName, "ftruncate");
    if (::close(fd) != 0) writeFailed(fileName, "close");
    commitTemporary(tempName, fileName);
    return true;
}

void ProblemWriter::writeWcnf(const std::string& fileName, int headerVars, const std::vector<int>& softClauses,
                              const std::vector<Weight>& weightSoftClauses, const ClauseSet& hard,
                              WcnfTrace* trace) const {
    if (softClauses.size() != weightSoftClauses.size())
        fatal(stderr, ExitStatus::BadInput, "c INTERNAL ERROR! %zu soft clauses but %zu weights\n", softClauses.size(),
              weightSoftClauses.size());
    const Weight top = topWeight(fileName, weightSoftClauses);

    Stopwatch clock;
    char header[3 * Writer::maxIntText + 16];
    size_t headerLength = formatWcnfHeader(header, headerVars, hard.size() + softClauses.size(), top);
    char topText[Writer::maxIntText + 1];
    size_t topLength = Writer::formatInt(topText, top);
    topText[topLength++] = ' ';
    const std::string prefix(topText, topLength);

    if (trace == nullptr ||
        !editWcnf(fileName, header, headerLength, prefix, softClauses, weightSoftClauses, hard, *trace)) {
        WholeFile file(fileName);
        Writer out(file.fd, fileName);
        out.putBytes(header, headerLength);
        putClauses(out, hard, prefix);
        putSoftClauses(out, softClauses, weightSoftClauses);
        out.close();
        file.commit();
    }
    if (trace != nullptr) {
        // What the file now holds, for the next one of the series.
        trace->valid = stat(fileName.c_str(), &trace->file) == 0;
        trace->fileName = fileName;
        trace->hard = &hard;
        trace->hardClauses = hard.size();
        trace->hardMark = hard.mark();
        trace->headerLength = headerLength;
        trace->prefix = prefix;
        trace->hardEnd = trace->file.st_size - softBytes(softClauses, weightSoftClauses);
    }
    if (verbose) reportWrite(fileName, clock.seconds());
}

void ProblemWriter::writeCnf(const std::string& fileName, int headerVars, const ClauseSet& hard) const {
    Stopwatch clock;
    WholeFile file(fileName);
    Writer out(file.fd, fileName);
    if (show) {
        // Projected model counters count the models restricted to 1..N.
        out.putStr("c t pmc\nc p show ");
        for (int v = 1; v <= nbInputVariables; ++v) out.putIntSpace(v);
        out.putStr("0\n");
    }
    out.putStr("p cnf ");
    out.putIntSpace(headerVars);
    out.putInt((Weight)hard.size());
    out.putChar('\n');
    putClauses(out, hard, "");
    out.close();
    file.commit();
    if (verbose) reportWrite(fileName, clock.seconds());
}

}  // namespace Minisat
