/*
 * Turns the raw bytes of a set-up's output into its last cost, lower bound, status line and
 * models. feed cuts the bytes at newlines and keeps an unfinished line in current, finish hands
 * over the tail, and both pass each line to endLine, which sorts it by its first characters. The
 * bytes must come in order, since a cost takes the model printed before it.
 */
#include "portfolio/SetUpOutput.h"

#include <cstring>

#include "core/solving/SolverLowerBound.h"

namespace portfolio {

static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A decimal integer within 64 bits at `at`, its digits only; advances `at`.
static bool number(const std::string& line, size_t& at, int64_t& value) {
    size_t start = at;
    uint64_t v = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
        uint64_t d = (uint64_t)(line[at] - '0');
        // Tested before multiplying, so v stays within INT64_MAX: 9223372036854775807 is taken,
        // while a last digit of 8 returns false.
        if (v > ((uint64_t)INT64_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    value = (int64_t)v;
    return at > start;
}

// "c Progression : [12;40]" gives 12. value may be written even when the missing ';' then makes
// the result false.
bool SetUpOutput::progressionBound(const std::string& line, int64_t& value) {
    static const char tag[] = "c Progression";
    if (line.compare(0, sizeof tag - 1, tag) != 0) return false;
    size_t at = sizeof tag - 1;
    auto skip = [&] {
        while (at < line.size() && blank(line[at])) ++at;
    };
    skip();
    if (at >= line.size() || line[at] != ':') return false;
    ++at;
    skip();
    if (at >= line.size() || line[at] != '[') return false;
    ++at;
    skip();
    if (!number(line, at, value)) return false;
    skip();
    return at < line.size() && line[at] == ';';
}

void SetUpOutput::feed(const char* data, size_t n) {
    const char* end = data + n;
    while (data < end) {
        const char* nl = static_cast<const char*>(memchr(data, '\n', (size_t)(end - data)));
        if (nl == nullptr) {
            current.append(data, end);
            return;
        }
        current.append(data, nl);
        endLine();
        data = nl + 1;
    }
}

void SetUpOutput::finish() {
    if (!current.empty()) endLine();
}

void SetUpOutput::endLine() {
    while (!current.empty() && blank(current.back())) current.pop_back();
    const std::string& line = current;
    if (!line.empty() && line[0] == 'v' && (line.size() == 1 || blank(line[1]))) {
        // Only the first "v" line after another kind of line drops the old model, so consecutive
        // ones join into one block.
        if (!inBlock) block.clear();
        inBlock = true;
        block += line;
        block += '\n';
        current.clear();
        return;
    }
    inBlock = false;
    int64_t value = 0;
    if (line.compare(0, 2, "o ") == 0) {
        size_t at = 2;
        while (at < line.size() && blank(line[at])) ++at;
        if (number(line, at, value) && (at == line.size() || blank(line[at]))) {
            costSeen = true;
            lastCost = value;
            // A copy, because block is replaced by the next model, which may come without a cost.
            costBlock = block;
        }
    } else if (line.compare(0, 2, "s ") == 0) {
        statusLine = line;
    } else if (progressionBound(line, value) || Minisat::LowerBoundScanner::boundOf(line, value)) {
        if (value >= 0) {
            lowerSeen = true;
            lastLower = value;
        }
    }
    current.clear();
}

bool SetUpOutput::answered() const {
    return statusLine == "s OPTIMUM FOUND" || statusLine == "s UNSATISFIABLE" ||
           (statusLine == "s SATISFIABLE" && !costSeen);
}

}  // namespace portfolio
