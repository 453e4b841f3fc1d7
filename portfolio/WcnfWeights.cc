// One pass over the bytes: at the start of a line, blanks are skipped, a
// comment ("c") or an empty line is passed over, the header ("p") is kept
// whole and read, and a clause line gives its first number, the weight; the
// rest of a line is skipped with memchr.
#include "portfolio/WcnfWeights.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace portfolio {

namespace {

// Reads "p wcnf VARS CLAUSES [TOP]"; whether it has TOP.
bool readHeader(const std::string& line, uint64_t& top) {
    std::istringstream in(line);
    std::string p, format;
    unsigned long long vars = 0, clauses = 0, t = 0;
    if (!(in >> p >> format >> vars >> clauses) || !(in >> t)) return false;
    top = t;
    return true;
}

class Scan {
   public:
    // `summing`: the sum of the soft weights is wanted, read until it
    // exceeds `bound`; else the largest, unless the top weight is at most
    // `bound`.
    Scan(uint64_t _bound, bool _summing) : bound(_bound), summing(_summing) {}

    // Returns false once the rest does not matter.
    bool feed(const char* p, const char* end) {
        while (p < end) {
            switch (state) {
                case State::LineStart:
                    if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
                        ++p;
                    } else if (*p == 'p') {
                        state = State::Header;
                    } else if (*p >= '0' && *p <= '9') {
                        state = State::Weight;
                        weight = 0;
                    } else {
                        state = State::Skip;  // comments, and anything else
                    }
                    break;
                case State::Header:
                    if (*p == '\n') {
                        hasTop = readHeader(header, top);
                        if (!summing && hasTop && top <= bound) return false;
                        state = State::LineStart;
                    } else if (header.size() < 256) {
                        header.push_back(*p);
                    }
                    ++p;
                    break;
                case State::Weight:
                    if (*p >= '0' && *p <= '9') {
                        uint64_t d = (uint64_t)(*p - '0');
                        weight = weight > (UINT64_MAX - d) / 10 ? UINT64_MAX : weight * 10 + d;
                        ++p;
                    } else {
                        take();
                        state = State::Skip;
                        if (summing && sum > bound) return false;
                    }
                    break;
                case State::Skip: {
                    const char* nl = static_cast<const char*>(memchr(p, '\n', (size_t)(end - p)));
                    if (nl == nullptr) return true;
                    p = nl + 1;
                    state = State::LineStart;
                    break;
                }
            }
        }
        return true;
    }

    // The largest soft weight, or their sum, a weight at the very end of the
    // file included.
    uint64_t result() {
        if (state == State::Weight) take();
        state = State::Skip;
        return summing ? sum : largest;
    }

   private:
    bool soft(uint64_t w) const { return !hasTop || w < top; }
    void take() {
        if (!soft(weight)) return;
        if (weight > largest) largest = weight;
        sum = sum > UINT64_MAX - weight ? UINT64_MAX : sum + weight;
    }

    enum class State { LineStart, Header, Weight, Skip };
    State state = State::LineStart;
    uint64_t bound;
    bool summing;
    bool hasTop = false;
    uint64_t top = 0;
    uint64_t weight = 0, largest = 0, sum = 0;
    std::string header;
};

}  // namespace

static uint64_t scanFile(const std::string& path, uint64_t bound, bool summing) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    Scan scan(bound, summing);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0) break;
        if (!scan.feed(buffer.data(), buffer.data() + n)) {
            ::close(fd);
            return summing ? scan.result() : 0;
        }
    }
    ::close(fd);
    return scan.result();
}

uint64_t largestSoftWeight(const std::string& path, uint64_t bound) { return scanFile(path, bound, false); }

uint64_t softWeightSum(const std::string& path, uint64_t bound) { return scanFile(path, bound, true); }

}  // namespace portfolio
