#include "utils/Writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "utils/Fatal.h"

namespace Minisat {

Writer::Writer(const std::string& path) : name(path), buf(bufferSize) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) fatal(stdout, 1, "ERROR! Could not open file: %s\n", path.c_str());
}

Writer::Writer(int outFd, const std::string& n) : fd(outFd), ownsFd(false), name(n), buf(bufferSize) {}

Writer::~Writer() {
    if (fd >= 0 && ownsFd) ::close(fd);
}

// "00", "01", ..., "99": two digits per division halves the divisions.
static const char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

size_t Writer::formatInt(char* out, int64_t v) {
    char tmp[20];
    char* end = tmp + sizeof tmp;
    char* p = end;
    uint64_t u = v < 0 ? 0 - (uint64_t)v : (uint64_t)v;
    while (u >= 100) {
        unsigned r = (unsigned)(u % 100);
        u /= 100;
        p -= 2;
        memcpy(p, digitPairs + 2 * r, 2);
    }
    if (u >= 10) {
        p -= 2;
        memcpy(p, digitPairs + 2 * u, 2);
    } else {
        *--p = (char)('0' + u);
    }
    size_t len = 0;
    if (v < 0) out[len++] = '-';
    memcpy(out + len, p, (size_t)(end - p));
    return len + (size_t)(end - p);
}

void Writer::putStr(const char* s) { putBytes(s, strlen(s)); }

void Writer::putBytes(const char* s, size_t n) {
    if (fill + n > bufferSize) flush();
    if (n > bufferSize) {
        while (n > 0) {
            ssize_t w = ::write(fd, s, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) failed("write");
            s += w;
            n -= (size_t)w;
        }
        return;
    }
    memcpy(buf.data() + fill, s, n);
    fill += n;
}

void Writer::flush() {
    const char* p = buf.data();
    size_t n = fill;
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) failed("write");
        p += w;
        n -= (size_t)w;
    }
    fill = 0;
}

void Writer::close() {
    flush();
    if (ownsFd) {
        int rc = ::close(fd);
        fd = -1;
        if (rc != 0) failed("close");
    }
}

void Writer::failed(const char* what) {
    int err = errno;
    fatal(stderr, 1, "ERROR! Could not write file: %s (%s failed: %s)\n", name.c_str(), what, strerror(err));
}

}  // namespace Minisat
