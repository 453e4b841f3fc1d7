// The filter of the solver's standard output and the verdict on a run.  The
// filter is a byte-level state machine over lines; it keeps no line, only a
// bounded copy of the current status line and the running value of the
// current cost field, so that any split of the output into chunks gives the
// same result.
#include "core/solving/SolverOutput.h"

#include <cstdio>
#include <cstring>

namespace Minisat {

// ---------------------------------------------------------------------------
// Output filter

void SolverOutputFilter::feed(const char* data, size_t n, std::string& opt) {
    // The listener gets the raw chunk, including the bytes that the filter skips below.
    if (chunkListener) chunkListener(data, n);
    const char* p = data;
    const char* end = data + n;
    while (p < end) {
        char c = *p;
        switch (line) {
            case Line::Start:
                // An empty line passes through Other for a moment; endLine sets the state back to
                // Start at once.
                line = c == 'o' ? Line::SawO : c == 's' ? Line::SawS : c == 'v' ? Line::SawV : Line::Other;
                if (c == '\n') endLine(opt);
                break;
            case Line::SawV:
                // Values are read only once watch or keepModel has made room for them; until then
                // a "v" line is skipped like any other.
                if (c == ' ' && !values.empty()) {
                    line = Line::Model;
                    startModelLine();
                } else if (c == '\n') {
                    endLine(opt);
                } else {
                    line = Line::Other;
                }
                break;
            case Line::Model:
                if (c == '\n')
                    endLine(opt);
                else
                    modelByte(c);
                break;
            case Line::SawO:
            case Line::SawS:
                if (c == ' ' && line == Line::SawO) {
                    line = Line::Cost;
                    // Counted before the field is read, so that the verdict can tell "no cost
                    // line" from "no usable number on one".
                    ++nbCostLines;
                    numBad = numSign = numNeg = false;
                    numDigits = 0;
                    numMag = 0;
                } else if (c == ' ') {
                    line = Line::Status;
                    statusText = "s ";
                    statusCut = false;
                } else if (c == '\n') {
                    endLine(opt);
                } else {
                    line = Line::Other;
                }
                break;
            case Line::Cost:
                if (c == '\n') {
                    endLine(opt);
                } else if (c == ' ') {
                    // Only the first field counts: "o 12 34" gives 12, and a second blank right
                    // after "o " leaves the field empty, hence no cost.
                    line = Line::CostRest;
                } else {
                    // The field goes to `opt` byte for byte, even where numberByte then finds that
                    // it is no number.
                    opt.push_back(c);
                    numberByte(c);
                }
                break;
            case Line::Status:
                if (c == '\n')
                    endLine(opt);
                else if (statusText.size() < maxStatus)
                    statusText.push_back(c);
                else
                    statusCut = true;
                break;
            case Line::CostRest:
            case Line::Other: {
                // Nothing of the line matters any more: skip to its end.
                const char* nl = static_cast<const char*>(memchr(p, '\n', (size_t)(end - p)));
                // The state stays as it is, so the next chunk goes on skipping the same line.
                if (nl == nullptr) return;
                p = nl;
                endLine(opt);
                break;
            }
        }
        ++p;
    }
}

// Closes a last line without a newline: a pending "o 12" still gives its cost, and its newline in
// `opt`. After a complete line there is nothing to do.
void SolverOutputFilter::finish(std::string& opt) {
    if (line != Line::Start) endLine(opt);
}

void SolverOutputFilter::endLine(std::string& opt) {
    if (line == Line::Cost || line == Line::CostRest) {
        opt.push_back('\n');
        if (!numBad && numDigits > 0) {
            costSeen = true;
            // The negation is done unsigned, so that a magnitude of 2^63 becomes the smallest
            // int64_t without signed overflow.
            lastCost = numNeg ? (int64_t)(0 - numMag) : (int64_t)numMag;
            if (costListener) costListener(lastCost);
        }
    } else if (line == Line::Model) {
        endModelLine();
    } else if (line == Line::Status) {
        size_t len = statusText.size();
        // Trailing blanks and a carriage return go, because the verdict compares the status with
        // exact strings. A later status line replaces an earlier one.
        while (len > 0 && (statusText[len - 1] == ' ' || statusText[len - 1] == '\t' || statusText[len - 1] == '\r'))
            --len;
        lastStatus.assign(statusText, 0, len);
        if (statusCut) lastStatus += "...";
    }
    line = Line::Start;
}

// Indexed by variable, entry 0 unused: 1 is true, -1 false, 0 not given. The table only grows, and
// values already read stay.
void SolverOutputFilter::growValues(size_t vars) {
    if (vars >= values.size()) values.resize(vars + 1, 0);
}

void SolverOutputFilter::watch(const std::vector<int>& lits) {
    watchedLits = lits;
    // Widened before the negation, since -INT_MIN does not fit in an int.
    for (int l : lits) growValues((size_t)(l < 0 ? -(int64_t)l : l));
}

void SolverOutputFilter::keepModel(int nbVars) {
    if (nbVars > 0) growValues((size_t)nbVars);
}

// A variable that no model line gave holds 0 and so fails a watched literal of either sign. With
// nothing watched, one model line is enough.
bool SolverOutputFilter::modelSatisfiesWatched() const {
    if (!modelSeen) return false;
    for (int l : watchedLits)
        if (values[(size_t)(l < 0 ? -(int64_t)l : l)] != (l > 0 ? 1 : -1)) return false;
    return true;
}

// Resets only what belongs to one line. `values` is left alone, so a model spread over several "v"
// lines adds up, and a later model overwrites the variables it names.
void SolverOutputFilter::startModelLine() {
    modelSeen = true;
    inToken = false;
    lineTokens = 0;
    firstVar = 0;
    firstValue = 0;
    firstBits = true;
    firstLength = 0;
    bits.clear();
}

// A line holds either literals or one string of bits, and its first token can look like both. That
// token is therefore read both ways at once and decided by what follows: "v 10" alone makes
// variable 1 true and variable 2 false, while "v 10 0" makes variable 10 true.
void SolverOutputFilter::modelByte(char c) {
    if (c == ' ' || c == '\t' || c == '\r') {
        if (inToken) endModelToken();
        return;
    }
    if (!inToken) {
        inToken = true;
        // A second token: the line lists literals, the first one among them.
        if (++lineTokens == 2 && firstVar != 0) values[firstVar] = firstValue;
        litBad = litNeg = false;
        litVar = litDigits = 0;
    }
    if (lineTokens == 1 && firstBits) {
        if (c == '0' || c == '1') {
            // The length counts every bit, but at most values.size() - 1 are stored, which keeps
            // the writes to values[i + 1] in endModelLine within the table.
            if (++firstLength < values.size()) bits.push_back(c == '1' ? 1 : -1);
        } else {
            firstBits = false;
        }
    }
    if (c == '-' && litDigits == 0 && !litNeg) {
        litNeg = true;
    } else if (c >= '0' && c <= '9' && litVar < values.size()) {
        // Digits are taken in only while the number is below the table size, so a very long
        // literal cannot overflow; it ends out of range and endModelToken drops it.
        litVar = litVar * 10 + (uint64_t)(c - '0');
        ++litDigits;
    } else if (c < '0' || c > '9') {
        litBad = true;
    }
}

void SolverOutputFilter::endModelToken() {
    inToken = false;
    // Literals beyond the variables kept are skipped (their value grew past
    // the table while reading).
    size_t var = 0;
    // The 0 that ends a list of literals is dropped here too.
    if (!litBad && litDigits > 0 && litVar != 0 && litVar < values.size()) var = (size_t)litVar;
    if (lineTokens == 1) {
        firstVar = var;
        firstValue = litNeg ? -1 : 1;
    } else if (var != 0) {
        values[var] = litNeg ? -1 : 1;
    }
}

void SolverOutputFilter::endModelLine() {
    if (inToken) endModelToken();
    // With two or more tokens the literals are already in `values`; with none there is nothing to
    // write.
    if (lineTokens != 1) return;
    // A single digit is too short to count as a bit string: "v 1" is the literal 1.
    if (firstBits && firstLength > 1) {
        for (size_t i = 0; i < bits.size(); ++i) values[i + 1] = bits[i];
    } else if (firstVar != 0) {
        values[firstVar] = firstValue;
    }
}

void SolverOutputFilter::numberByte(char c) {
    if (numBad) return;
    if ((c == '-' || c == '+') && numDigits == 0 && !numSign) {
        numSign = true;
        numNeg = c == '-';
        return;
    }
    if (c < '0' || c > '9') {
        numBad = true;
        return;
    }
    // A negative number may reach 2^63, a positive one only 2^63 - 1.
    const uint64_t limit = numNeg ? (uint64_t)1 << 63 : ((uint64_t)1 << 63) - 1;
    unsigned d = (unsigned)(c - '0');
    // Tests numMag * 10 + d > limit without computing it. After 922337203685477580, a digit 7
    // passes, while an 8 passes only for a negative number.
    if (numMag > (limit - d) / 10) {
        numBad = true;  // beyond 64 bits: not a number
        return;
    }
    numMag = numMag * 10 + d;
    ++numDigits;
}

// ---------------------------------------------------------------------------
// Verdict

static const char* const optimumFound = "s OPTIMUM FOUND";

// The solver's bytes as they may appear in an error line: control bytes
// (NUL, carriage return, escape sequences) written as \xNN, so that the
// line stays one readable line.
static std::string printable(const std::string& text) {
    std::string s;
    // Read as unsigned so that bytes from 0x80 up, such as those of UTF-8 text, are kept and not
    // taken for control bytes.
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7f) {
            s += (char)c;
        } else {
            char hex[5];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        }
    }
    return s;
}

// The order of the tests matters: a run that failed without a status line comes first, then a
// signal, then a status other than success, and only then are costs looked at. So a cost printed
// before a crash never becomes the optimum.
OptimVerdict judgeSolverRun(const SolverOutputFilter& out, int killedBy, bool hasSoft, int exitStatus) {
    OptimVerdict v;
    const std::string& status = out.status();
    // Exit status 30 without a status line is not a failure here: the run can still be judged by
    // its cost lines.
    if (status.empty() && (killedBy != 0 || (exitStatus != 0 && exitStatus != 30))) {
        v.runFailed = true;
        if (killedBy != 0)
            v.reason = "The solver was killed by signal " + std::to_string(killedBy) + " (" + strsignal(killedBy) +
                       ") without a status line \"s ...\": its costs are not believed";
        else
            v.reason = "The solver ended with exit status " + std::to_string(exitStatus) +
                       " without a status line \"s ...\": its costs are not believed";
        return v;
    }
    if (killedBy != 0) {
        v.reason = "The solver was killed by signal " + std::to_string(killedBy) + " (" + strsignal(killedBy) + ")";
        return v;
    }
    // "s SATISFIABLE" claims no optimum, so it is accepted only where any model is optimal:
    // nothing is soft, or the printed model satisfies every watched literal.
    bool modelOnly = (!hasSoft || out.modelSatisfiesWatched()) && status == "s SATISFIABLE";
    if (!status.empty() && status != optimumFound && !modelOnly) {
        v.reason = "The solver reported \"" + printable(status) + "\"";
        if (status == "s UNSATISFIABLE")
            v.reason += ": the hard clauses have no model, so the integrity constraint or a source is inconsistent";
        else
            v.reason += " instead of \"s OPTIMUM FOUND\"";
        return v;
    }
    if (out.hasCost()) {
        v.found = true;
        v.optimum = out.cost();
        return v;
    }
    // A status line is required here: silence from the solver must not pass for a cost of 0.
    if ((!hasSoft || out.modelSatisfiesWatched()) && !status.empty()) {
        // Without soft clauses every model costs 0, and so does a printed
        // model that satisfies every soft clause; some solvers then print no
        // cost line at all.
        v.found = true;
        v.optimum = 0;
        return v;
    }
    v.reason = out.costLines() == 0 ? "The solver printed no line \"o COST\""
                                    : "No line \"o COST\" of the solver holds a 64-bit integer";
    return v;
}

// ---------------------------------------------------------------------------
// The bounded result file

void CostRing::add(const std::string& bytes) {
    for (char c : bytes) {
        if (c != '\n') {
            // Bytes past the limit are dropped, but the line itself is kept, cut short.
            if (current.size() < maxLineBytes) current.push_back(c);
            continue;
        }
        current.push_back('\n');
        if (lines.size() < maxLines) {
            lines.push_back(std::move(current));
        } else {
            // `first` is the oldest line, so it is the one overwritten. With room for three, a, b,
            // c and then d store d, b, c with `first` at 1, which text() reads as b, c, d.
            lines[first] = std::move(current);
            first = (first + 1) % maxLines;
            ++nbDropped;
        }
        // Needed after the move too, which leaves the string in an unspecified state.
        current.clear();
    }
}

std::string CostRing::text() const {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += lines[(first + i) % lines.size()];
    // A line still without its newline comes last.
    return s + current;
}

}  // namespace Minisat
