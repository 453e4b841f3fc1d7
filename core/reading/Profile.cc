// The profile reader: one pass over the lines that parses the keyword lines
// here and the formula lines with parseFormula, keeping the formulas; then
// the weights, now that every atom is known, and the clauses, now that N is
// known and the auxiliaries can be numbered after the atoms.
#include "core/reading/Profile.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace Minisat {

namespace {

// Reads a profile in one pass and turns it into clause sets, weights and notes. read() hands each
// line to line(), which picks a handler by the first word; any line without a line keyword is a
// formula and goes to parseFormula on the same cursor. Formulas gather under the entry of the
// current block, and closeBlock refuses a source that has none. The vectors seen and declared grow
// in step with names, so that errors can point back to an atom's first place. Weights and clauses
// come after the last line, and bad input leaves as a ProfileError.
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '\''; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Must list the same words that wordKind in FormulaParser.cc sets apart; a word missing here could
// be declared as an atom and then be refused in every formula.
bool isKeyword(std::string_view w) {
    return w == "atoms" || w == "weight" || w == "constraint" || w == "source" || w == "not" || w == "and" ||
           w == "or" || w == "true" || w == "false";
}

std::string where(int line, int column) { return std::to_string(line) + ":" + std::to_string(column); }

// A word of a keyword line and where it starts.
struct Word {
    // A view into the input, valid as long as the profile text is.
    std::string_view text;
    int line = 0;
    int column = 0;
};

// Where a block starts, for the error of a source without formula.
struct Block {
    // 0 is the constraint, k > 0 is source k; the same index is used for notes.formulas and src.
    int entry = -1;  // -1: none yet
    Word keyword;
    std::string label;  // "source NAME", "source K"
};

struct PendingWeight {
    Word atom;
    int weight;
};

class ProfileReader {
   public:
    explicit ProfileReader(std::string_view text) : at{text} {}

    void read(std::vector<ClauseSet>& src, std::vector<int>& wSrc, std::vector<int>& wVar, InstanceNotes& notes) {
        // Entry 0 exists even without a constraint line, and wSrc gets a matching 0 in front, so
        // source k has index k in both.
        notes.formulas.assign(1, {});
        wSrc.assign(1, 0);
        while (!atEnd()) {
            line(notes, wSrc);
            // Relies on line() leaving the cursor on the line feed or at the end of the input.
            if (!atEnd()) newLine();
        }
        // No keyword follows the last block, so its check has to be made here.
        closeBlock();
        const int N = names.largest();
        notes.atoms = N;
        notes.declaredVariables = N;
        for (int v = 1; v <= N; ++v) notes.names.emplace_back(v, names.name(v));
        // Once one source has a name, the unnamed ones keep empty strings so that positions still
        // match; with no names at all the list is dropped.
        if (!anySourceNamed) notes.sourceNames.clear();
        // Must run before clauses(), which lengthens wVar for the auxiliaries.
        weights(wVar, N);
        clauses(src, wVar, notes);
    }

   private:
    // --- the cursor
    bool atEnd() const { return at.offset >= at.text.size(); }
    char peek(size_t ahead = 0) const {
        size_t i = at.offset + ahead;
        return i < at.text.size() ? at.text[i] : '\0';
    }
    void step(size_t n = 1) {
        at.offset += n;
        at.column += (int)n;
    }
    void newLine() {
        ++at.offset;
        ++at.line;
        at.column = 1;
    }
    void skipBlanks() {
        while (!atEnd() && isLineBlank(peek())) step();
    }
    // A '#' counts as the end, since the rest of the line is a comment.
    bool atLineEnd() const { return atEnd() || peek() == '\n' || peek() == '#'; }
    void skipRestOfLine() {
        while (!atEnd() && peek() != '\n') step();
    }

    // What stands at the cursor, for an error: a word or number whole.
    std::string found() const {
        if (atEnd()) return "the end of the input";
        char c = peek();
        if (c == '\n' || c == '#') return "the end of the line";
        size_t len = 1;
        if (isNameStart(c))
            while (isNameChar(peek(len))) ++len;
        else if (isDigit(c) || c == '-' || c == '+')
            while (isNameChar(peek(len))) ++len;  // 1e3 whole, not its 1
        std::string_view w = at.text.substr(at.offset, len);
        if (isNameStart(c) && isKeyword(w)) return "the keyword '" + std::string(w) + "'";
        if ((unsigned char)c < 32 || (unsigned char)c >= 127) return "byte " + std::to_string((unsigned char)c);
        return "'" + std::string(w) + "'";
    }
    // Reports the cursor's position and text, so callers check before they step over a word.
    [[noreturn]] void expected(const std::string& what) const {
        throw ProfileError(at.line, at.column, "expected " + what + ", found " + found());
    }
    [[noreturn]] static void wrong(const Word& w, const std::string& message) {
        throw ProfileError(w.line, w.column, message);
    }

    // A name (not a keyword) at the cursor, after blanks.
    Word name(const std::string& what) {
        skipBlanks();
        if (!isNameStart(peek())) expected(what);
        size_t len = 1;
        while (isNameChar(peek(len))) ++len;
        // Checked before the step, so the error points at the start of the keyword.
        if (isKeyword(at.text.substr(at.offset, len))) expected(what);
        Word w{at.text.substr(at.offset, len), at.line, at.column};
        step(len);
        return w;
    }
    // A decimal integer at the cursor within [lo, INT_MAX], after blanks.
    int integer(const std::string& what, long long lo) {
        skipBlanks();
        size_t len = peek() == '-' || peek() == '+' ? 1 : 0;
        if (!isDigit(peek(len))) expected(what);
        // The loop caps the value at INT_MAX + 1, enough to know it is too large, so no run of
        // digits overflows.
        long long v = 0;
        while (isDigit(peek(len))) v = std::min<long long>(v * 10 + (peek(len++) - '0'), (long long)INT_MAX + 1);
        if (peek() == '-') v = -v;
        if (v > INT_MAX && !isNameChar(peek(len)))
            throw ProfileError(at.line, at.column,
                               "the weight " + std::string(at.text.substr(at.offset, len)) + " is too large: at most " +
                                   std::to_string(INT_MAX));
        // A name character right after the digits spoils the number: "1e3" and "2.5" are refused,
        // not read as 1 and 2.
        if (v < lo || v > INT_MAX || isNameChar(peek(len))) expected(what);
        step(len);
        return (int)v;
    }
    void endOfLine(const std::string& what) {
        skipBlanks();
        if (!atLineEnd()) expected(what);
        skipRestOfLine();
    }

    // --- the lines
    void line(InstanceNotes& notes, std::vector<int>& wSrc) {
        skipBlanks();
        if (atLineEnd()) return skipRestOfLine();
        // The second test looks at the line's first character each time, so a line starting with
        // '(' or '!' gives an empty word and is taken as a formula.
        size_t len = 0;
        while (isNameChar(peek(len)) && isNameStart(peek())) ++len;
        std::string_view word = at.text.substr(at.offset, len);
        Word keyword{word, at.line, at.column};
        // This line and a weight line do not close the block: formulas after them still belong to
        // the current source or constraint.
        if (word == "atoms") {
            step(len);
            atoms();
        } else if (word == "weight") {
            step(len);
            weightLine();
        } else if (word == "constraint") {
            // Called before the step, so that if the previous source is empty the error points at
            // this keyword.
            closeBlock();
            step(len);
            endOfLine("the end of the line after 'constraint'");
            // A later constraint line opens entry 0 again and its formulas are appended. A
            // constraint without formulas passes, as closeBlock checks only sources.
            block = {0, keyword, "the integrity constraint"};
        } else if (word == "source") {
            closeBlock();
            step(len);
            sourceLine(keyword, notes, wSrc);
        } else {
            // The cursor has not moved, so the formula is parsed from its first word, be it an
            // atom, "not" or "true".
            formulaLine(notes);
        }
    }

    void atoms() {
        for (skipBlanks(); !atLineEnd(); skipBlanks()) {
            Word w = name("an atom name or the end of the line");
            std::string atomName(w.text);
            // 0 means the name is new. Otherwise declared[v] tells a second declaration from one
            // that comes after a formula has used the atom.
            if (int v = names.find(atomName)) {
                const Word& first = seen[(size_t)v];
                wrong(w,
                      declared[(size_t)v]
                          ? "atom '" + atomName + "' declared twice (first at " + where(first.line, first.column) + ")"
                          : "atom '" + atomName + "' declared after its first use at " +
                                where(first.line, first.column) + ": declare atoms before the formulas");
            }
            names.add(atomName);
            seen.push_back(w);
            declared.push_back(true);
        }
        skipRestOfLine();
    }

    // Only records the weight, so the line may stand before the atom's first use. It does not
    // introduce the atom itself.
    void weightLine() {
        Word atom = name("an atom name");
        int w = integer("a weight W >= 0", 0);
        endOfLine("the end of the line after the weight");
        pendingWeights.push_back({atom, w});
    }

    // Accepts "source", "source 3", "source NAME" and "source NAME 3"; without a number the weight
    // is 1.
    void sourceLine(const Word& keyword, InstanceNotes& notes, std::vector<int>& wSrc) {
        skipBlanks();
        std::string sourceName;
        if (isNameStart(peek())) {
            Word w = name("a source name, a weight W >= 1 or the end of the line");
            sourceName = std::string(w.text);
            auto it = sourceSeen.find(sourceName);
            if (it != sourceSeen.end())
                wrong(w, "source '" + sourceName + "' named twice (first at " + it->second + ")");
            sourceSeen[sourceName] = where(w.line, w.column);
            anySourceNamed = true;
        }
        skipBlanks();
        int weight = 1;
        if (!atLineEnd())
            weight = integer(sourceName.empty() ? "a source name, a weight W >= 1 or the end of the line"
                                                : "a weight W >= 1 or the end of the line",
                             1);
        endOfLine("the end of the line after the source weight");
        // For the first source formulas grows from 1 to 2, so k is 1, its weight is wSrc[1] and
        // its name sourceNames[0]. The pushes must stay together to keep these indexes in step.
        wSrc.push_back(weight);
        notes.sourceNames.push_back(sourceName);
        notes.formulas.emplace_back();
        int k = (int)notes.formulas.size() - 1;
        block = {k, keyword, sourceName.empty() ? "source " + std::to_string(k) : "source '" + sourceName + "'"};
    }

    // A source needs a formula: the place where the next block starts (or
    // the end of the input) is where one was expected.
    void closeBlock() {
        if (block.entry > 0 && formulasInBlock == 0)
            expected("a formula of " + block.label + " (started at " + where(block.keyword.line, block.keyword.column) +
                     ")");
        formulasInBlock = 0;
    }

    void formulaLine(InstanceNotes& notes) {
        if (block.entry < 0) expected("'atoms', 'weight', 'constraint' or 'source' before the first formula");
        size_t start = at.offset;
        // Taken before parsing, as the parser moves the cursor and may add atoms to names.
        int line = at.line, column = at.column, before = names.largest();
        Formula f;
        try {
            f = parseFormula(at, names, FormulaSyntax{});
        } catch (const FormulaError& e) {
            // Passes the position and message on as the one error type that callers of the profile
            // reader catch.
            throw ProfileError(e.line, e.column, e.what());
        }
        // Gives each atom the formula introduced its entry in seen and declared: if largest() went
        // from 2 to 4, these are 3 and 4. The place stored is the start of the formula, not of the
        // atom.
        for (int v = before + 1; v <= names.largest(); ++v) {
            seen.push_back({{}, line, column});
            declared.push_back(false);
        }
        // The parser stops before the line feed, so the slice holds the formula's lines and
        // perhaps a last comment, which textOf removes.
        notes.formulas[(size_t)block.entry].push_back(
            {line, textOf(at.text.substr(start, at.offset - start)), std::move(f)});
        ++formulasInBlock;
    }

    // The formula's lines without comments and blanks at either end, joined
    // by one blank.
    static std::string textOf(std::string_view raw) {
        std::string out;
        for (size_t from = 0; from <= raw.size();) {
            size_t end = raw.find('\n', from);
            if (end == std::string_view::npos) end = raw.size();
            std::string_view part = raw.substr(from, end - from);
            part = part.substr(0, part.find('#'));
            while (!part.empty() && isLineBlank(part.back())) part.remove_suffix(1);
            while (!part.empty() && isLineBlank(part.front())) part.remove_prefix(1);
            if (!part.empty()) out += (out.empty() ? "" : " ") + std::string(part);
            from = end + 1;
        }
        return out;
    }

    // --- the instance
    void weights(std::vector<int>& wVar, int N) {
        // Slot 0 is unused padding, as variables count from 1. Without atoms the vector stays
        // empty.
        wVar.assign(N > 0 ? (size_t)N + 1 : 0, 1);
        for (const PendingWeight& p : pendingWeights) {
            int v = names.find(p.atom.text);
            if (v == 0) wrong(p.atom, "weight for an unknown atom '" + std::string(p.atom.text) + "'");
            // Goes in the order of the lines, so the last weight given for an atom holds.
            wVar[(size_t)v] = p.weight;
        }
    }

    // Entry 0: the constraint's clauses, then the definitions of the
    // sources' auxiliaries; entry k: source k's clauses.  Each formula notes
    // where its clauses start.
    static void clauses(std::vector<ClauseSet>& src, std::vector<int>& wVar, InstanceNotes& notes) {
        const int N = notes.atoms;
        // One counter runs through all the formulas, so no two share an auxiliary.
        int nextVar = N + 1;
        src.clear();
        src.resize(notes.formulas.size());
        ClauseSet sourceDefinitions;
        for (size_t k = 0; k < notes.formulas.size(); ++k)
            for (WrittenFormula& w : notes.formulas[k]) {
                // Taken before encoding: the formula's clauses in entry k start here, and the next
                // formula's value marks where they end.
                w.firstClause = src[k].size();
                encodeFormula(w.formula, src[k], nextVar, k > 0 ? &sourceDefinitions : nullptr);
            }
        for (ClauseSet::Clause cl : sourceDefinitions) src[0].add(0, cl.begin(), (size_t)cl.size());
        // Auxiliaries get weight 0 while the atoms keep theirs. With N = 3 and nextVar = 6,
        // variables 4 and 5 are added and the size becomes 6.
        if (nextVar > N + 1) wVar.resize((size_t)nextVar, 0);
    }

    TextCursor at;
    AtomNames names;
    // Starts with a dummy, as declared does, so that both can be indexed by variable number.
    std::vector<Word> seen{Word{}};     // [v]: where atom v was declared or first met
    std::vector<bool> declared{false};  // [v]: on an atoms line
    std::vector<PendingWeight> pendingWeights;
    std::unordered_map<std::string, std::string> sourceSeen;  // name -> where
    bool anySourceNamed = false;
    Block block;
    int formulasInBlock = 0;
};

}  // namespace

// If a ProfileError is thrown, the containers may be partly filled and should not be used.
void parse_PROFILE(std::string_view text, std::vector<ClauseSet>& src, std::vector<int>& wSrc, std::vector<int>& wVar,
                   InstanceNotes& notes) {
    notes = InstanceNotes();
    ProfileReader(text).read(src, wSrc, wVar, notes);
}

}  // namespace Minisat
