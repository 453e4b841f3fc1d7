/*
 * Collects output text in one buffer and passes it to the descriptor through writeAll, which copes
 * with partial writes. Put calls append and flush when space runs out, and close() pushes out the
 * rest. Write and close errors end in failed(), which does not return, so callers carry on only
 * after success.
 */
#include "utils/Writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "utils/Fatal.h"

namespace Minisat {

static char* bufferOf(ByteArena& memory) {
    memory.reserve(Writer::bufferSize);
    return reinterpret_cast<char*>(&memory[0]);
}

// The buffer pointer is taken from memory while members are initialised, so memory must stay
// declared before buf.
Writer::Writer(const std::string& path) : name(path), buf(bufferOf(memory)) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) fatal(stdout, ExitStatus::FileError, "ERROR! Could not open file: %s\n", path.c_str());
}

Writer::Writer(int outFd, const std::string& n) : fd(outFd), ownsFd(false), name(n), buf(bufferOf(memory)) {}

// Buffered text is not written here: close() must have run first, or it is dropped.
Writer::~Writer() {
    if (fd >= 0 && ownsFd) ::close(fd);
}

// The pair for r starts at 2 * r: 47 is at indexes 94 and 95.
const char Writer::digitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Indexed by decimalDigits' estimate, at most 19 for 64 bits. Both 999 and 1000 have 10 bits and
// give 3; comparing with entry 3 yields 3 and 4 digits.
const uint64_t Writer::powersOfTen[20] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL,
                                          100000000000000000ULL,
                                          1000000000000000000ULL,
                                          10000000000000000000ULL};

void Writer::putStr(const char* s) { putBytes(s, strlen(s)); }

void Writer::putLongBytes(const char* s, size_t n) {
    // Flushing first keeps the output in order and leaves fill at 0 for a text larger than the
    // buffer, which then bypasses it.
    if (fill + n > bufferSize) flush();
    if (n > bufferSize) {
        if (!writeAll(fd, s, n)) failed("write");
        return;
    }
    memcpy(buf + fill, s, n);
    fill += n;
}

bool writeAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        // A zero return sets no errno, so one is supplied for the message.
        if (w == 0) errno = ENOSPC;
        if (w <= 0) return false;
        data += w;
        n -= (size_t)w;
    }
    return true;
}

void Writer::flush() {
    if (!writeAll(fd, buf, fill)) failed("write");
    fill = 0;
}

void Writer::close() {
    flush();
    if (ownsFd) {
        int rc = ::close(fd);
        // Cleared before the check, so the destructor cannot close it again and failed() truncates
        // by name.
        fd = -1;
        if (rc != 0) failed("close");
    }
}

void Writer::failed(const char* what) {
    // Saved first, since truncating may change errno.
    int err = errno;
    // What reached the file is a prefix that could pass for a whole file (a
    // cut at a line end is still valid DIMACS): it is emptied.
    if (ownsFd) {
        int rc = fd >= 0 ? ::ftruncate(fd, 0) : ::truncate(name.c_str(), 0);
        (void)rc;  // at best; the message below is what counts
    }
    fatal(stderr, ExitStatus::FileError, "ERROR! Could not write file: %s (%s failed: %s)\n", name.c_str(), what,
          strerror(err));
}

}  // namespace Minisat
