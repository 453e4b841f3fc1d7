// The text syntax of formulas (see core/reading/Formula.h): a lexer that knows where
// a formula ends (a line feed outside parentheses), and a recursive descent
// over the precedence levels.  Chains of one operator are read in loops, so
// only parentheses nest the parser; operands are appended to the formula
// before the node that uses them.
#include <cstdio>

#include "core/reading/Formula.h"

namespace Minisat {

// Parses formula text by recursive descent with one token of lookahead. The Parser constructor
// loads the first token. From then on each parse method starts with tok on its own first token,
// leaves tok on the first one it did not use, and returns the index of its node in f. The cursor
// belongs to the caller: after a formula it rests on the line feed or at the end of the text,
// where a line-by-line reader can go on. wholeFormula serves texts that hold a single formula and
// refuses anything after it but blanks and comments. Bad input ends in a FormulaError at the
// offending token.
FormulaError::FormulaError(int l, int c, const std::string& e, const std::string& f)
    : std::runtime_error("expected " + e + ", found " + f), line(l), column(c), expected(e), found(f) {}

namespace {

enum class Tok { Name, Keyword, Number, Not, And, Or, Implies, Iff, Open, Close, True, False, End, Bad };

struct Token {
    Tok kind = Tok::End;
    std::string_view text;
    int line = 1;
    int column = 1;
};

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '\''; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compares the whole word and its case, so "nothing" and "Not" remain names. The four profile
// words get a kind that parsePrimary refuses, so they cannot serve as atoms.
Tok wordKind(std::string_view w) {
    if (w == "not") return Tok::Not;
    if (w == "and") return Tok::And;
    if (w == "or") return Tok::Or;
    if (w == "true") return Tok::True;
    if (w == "false") return Tok::False;
    if (w == "atoms" || w == "weight" || w == "constraint" || w == "source") return Tok::Keyword;
    return Tok::Name;
}

class Parser {
   public:
    // Keeps references to the cursor, the names and the syntax, which must outlive the parser. The
    // first advance() may already move the caller's cursor.
    Parser(TextCursor& c, AtomNames& n, const FormulaSyntax& s, const AtomResolver* r = nullptr)
        : at(c), names(n), syntax(s), resolver(r) {
        advance();
    }

    // Moves the finished nodes out of f, so one parser yields one formula.
    Formula formula() {
        parseIff();
        if (tok.kind != Tok::End) fail("an operator or the end of the line");
        return std::move(f);
    }

   private:
    // Past the end it gives NUL, which matches no character class, so lookahead needs no bounds
    // check. A NUL byte in the text looks the same; only atEnd() tells the two apart.
    char peek(size_t ahead = 0) const {
        size_t i = at.offset + ahead;
        return i < at.text.size() ? at.text[i] : '\0';
    }
    bool atEnd() const { return at.offset >= at.text.size(); }
    // Must not cross a line feed, since it leaves the line number alone. Columns count bytes, a
    // tab as one.
    void step(size_t n = 1) {
        at.offset += n;
        at.column += (int)n;
    }

    // Blanks, comments, and line feeds inside parentheses.
    void skipSpace() {
        while (!atEnd()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
                step();
            } else if (c == '#') {
                while (!atEnd() && peek() != '\n') step();
            } else if (c == '\n' && depth > 0) {
                ++at.offset;
                ++at.line;
                at.column = 1;
            } else {
                return;
            }
        }
    }

    // Reads depth to decide whether a line feed ends the formula, so depth must be up to date
    // before each call.
    void advance() {
        skipSpace();
        tok.line = at.line;
        tok.column = at.column;
        size_t start = at.offset;
        char c = peek();
        if (atEnd() || c == '\n') {
            // The line feed is not consumed: a further advance() gives End again, and the caller
            // finds the cursor on it.
            tok.kind = Tok::End;
            tok.text = {};
            return;
        }
        size_t len = 1;
        if (isNameStart(c)) {
            while (isNameChar(peek(len))) ++len;
            tok.kind = wordKind(at.text.substr(start, len));
        } else if (isDigit(c)) {
            while (isDigit(peek(len))) ++len;
            // A number stops at the first non-digit: "12ab" is the number 12 followed by the name
            // ab, and the parser then fails at ab.
            tok.kind = Tok::Number;
        } else if (c == '!' || c == '~') {
            tok.kind = Tok::Not;
        } else if (c == '&') {
            tok.kind = Tok::And;
        } else if (c == '|') {
            tok.kind = Tok::Or;
        } else if (c == '(') {
            tok.kind = Tok::Open;
        } else if (c == ')') {
            tok.kind = Tok::Close;
        } else if (c == '-' && peek(1) == '>') {
            tok.kind = Tok::Implies, len = 2;
        } else if (c == '<' && peek(1) == '-' && peek(2) == '>') {
            tok.kind = Tok::Iff, len = 3;
        } else {
            // Not an error yet: the parser fails when it meets the token and can then say what it
            // expected there. A lone '-' or the '<' of "<-" ends up here.
            tok.kind = Tok::Bad;
        }
        tok.text = at.text.substr(start, len);
        step(len);
    }

    std::string found() const {
        // Works because advance() leaves the cursor on an End token. Inside parentheses only the
        // end of the input gives End.
        if (tok.kind == Tok::End) return at.offset >= at.text.size() ? "the end of the input" : "the end of the line";
        if (tok.kind == Tok::Keyword) return "the keyword '" + std::string(tok.text) + "'";
        unsigned char c = (unsigned char)tok.text[0];
        if (tok.kind == Tok::Bad && (c < 32 || c >= 127)) return "byte " + std::to_string(c);
        return "'" + std::string(tok.text) + "'";
    }

    [[noreturn]] void fail(const std::string& expected) const {
        throw FormulaError(tok.line, tok.column, expected, found());
    }

    int parseIff() {
        int left = parseImplies();
        while (tok.kind == Tok::Iff) {
            advance();
            int right = parseImplies();
            // Groups to the left: a <-> b <-> c becomes (a <-> b) <-> c.
            left = f.addBinary(FormulaOp::Iff, left, right);
        }
        return left;
    }

    // a -> b -> c is a -> (b -> c): the operands first, then the nodes from
    // the right.
    int parseImplies() {
        std::vector<int> operands{parseOr()};
        while (tok.kind == Tok::Implies) {
            advance();
            operands.push_back(parseOr());
        }
        int right = operands.back();
        // With three operands right starts as c, i takes 1 and then 0, and the nodes made are b ->
        // c and a -> (b -> c). With a single operand the body does not run.
        for (size_t i = operands.size() - 1; i-- > 0;) right = f.addBinary(FormulaOp::Implies, operands[i], right);
        return right;
    }

    int parseOr() {
        int left = parseAnd();
        while (tok.kind == Tok::Or) {
            advance();
            int right = parseAnd();
            left = f.addBinary(FormulaOp::Or, left, right);
        }
        return left;
    }

    int parseAnd() {
        int left = parseUnary();
        while (tok.kind == Tok::And) {
            advance();
            int right = parseUnary();
            left = f.addBinary(FormulaOp::And, left, right);
        }
        return left;
    }

    // Counts the negations instead of recursing, so a long run of '!' does not deepen the stack.
    // Each one still gets its own node: "!!a" makes two.
    int parseUnary() {
        int negations = 0;
        for (; tok.kind == Tok::Not; advance()) ++negations;
        int node = parsePrimary();
        for (; negations > 0; --negations) node = f.addNot(node);
        return node;
    }

    int parsePrimary() {
        static const char* const operand = "an atom, true, false, '!' or '('";
        switch (tok.kind) {
            case Tok::True:
            case Tok::False: {
                // Must read tok.kind before advance() replaces it.
                int node = f.addConstant(tok.kind == Tok::True);
                advance();
                return node;
            }
            case Tok::Name:
                if (resolver != nullptr) return resolved();
                return atom(names.find(tok.text));
            case Tok::Number:
                if (resolver != nullptr && syntax.maxNumber > 0) return resolved();
                if (syntax.maxNumber > 0) return number();
                fail(operand);
            case Tok::Open:
                return parenthesis();
            default:
                fail(operand);
        }
    }

    // Takes 0 for an unknown name, which is added only if the syntax allows new atoms. The name is
    // copied out before advance() overwrites the token.
    int atom(int var) {
        if (var == 0) {
            if (!syntax.newAtoms) fail("an atom of the instance");
            var = names.add(std::string(tok.text));
        }
        advance();
        return f.addAtom(var);
    }

    // A name or number through the caller's resolver.
    int resolved() {
        std::string why;
        // Below 0 the text does not settle on one variable and why goes into the message; 0 means
        // no such atom; above 0 is the variable.
        const int var = resolver->atomOf(tok.text, why);
        if (var < 0) throw FormulaError(tok.line, tok.column, "an atom that names one variable", found() + ", " + why);
        if (var == 0 && tok.kind == Tok::Number) fail("an atom number from 1 to " + std::to_string(syntax.maxNumber));
        if (var == 0) fail("an atom of the instance");
        advance();
        return f.addAtom(var);
    }

    int number() {
        long long k = 0;
        // Stops growing once past the limit, so long digit strings cannot overflow. With maxNumber
        // 50, "1234" goes 1, 12, 123, stays at 123 and is refused. Leading zeros are accepted.
        for (char c : tok.text) k = k > syntax.maxNumber ? k : k * 10 + (c - '0');
        if (k < 1 || k > syntax.maxNumber) fail("an atom number from 1 to " + std::to_string(syntax.maxNumber));
        advance();
        return f.addAtom((int)k);
    }

    int parenthesis() {
        // Bounds the recursion, since each level of parentheses runs through all the precedence
        // levels again.
        if (depth == maxFormulaNesting)
            fail("parentheses nested at most " + std::to_string(maxFormulaNesting) + " deep");
        // Kept because tok moves on; the error stands at the unexpected token but also names the
        // '(' left open.
        int line = tok.line, column = tok.column;
        // Raised before advance(), so that a line feed right after '(' is skipped as a blank.
        ++depth;
        advance();
        int inner = parseIff();
        if (tok.kind != Tok::Close)
            fail("an operator or ')' (closing the '(' at " + std::to_string(line) + ":" + std::to_string(column) + ")");
        // Lowered before advance(): otherwise the line feed after the last ')' would be skipped
        // and the next line read as part of this formula.
        --depth;
        advance();
        return inner;
    }

    TextCursor& at;
    AtomNames& names;
    const FormulaSyntax& syntax;
    const AtomResolver* resolver;
    Formula f;
    Token tok;
    int depth = 0;
};

}  // namespace

Formula parseFormula(TextCursor& at, AtomNames& names, const FormulaSyntax& syntax) {
    return Parser(at, names, syntax).formula();
}

static Formula wholeFormula(std::string_view text, AtomNames& names, const FormulaSyntax& syntax,
                            const AtomResolver* resolver) {
    TextCursor at{text};
    Formula f = Parser(at, names, syntax, resolver).formula();
    // What follows the line feed: only blanks and comments.
    while (at.offset < text.size()) {
        char c = text[at.offset];
        if (c == '\n') {
            // The shared step at the end of the loop moves past the line feed itself.
            ++at.line, at.column = 1;
        } else if (c == '#') {
            while (at.offset + 1 < text.size() && text[at.offset + 1] != '\n') ++at.offset;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') {
            std::string what =
                c >= 32 && c < 127 ? "'" + std::string(1, c) + "'" : "byte " + std::to_string((unsigned char)c);
            throw FormulaError(at.line, at.column, "the end of the formula", what);
        } else {
            ++at.column;
        }
        // Also consumes the last byte of a comment, on which the loop above stops. The column is
        // not kept up within comments, as only a line feed or the end can follow one.
        ++at.offset;
    }
    return f;
}

Formula parseFormula(std::string_view text, AtomNames& names, const FormulaSyntax& syntax) {
    return wholeFormula(text, names, syntax, nullptr);
}

Formula parseFormula(std::string_view text, AtomNames& names, const FormulaSyntax& syntax,
                     const AtomResolver& resolver) {
    return wholeFormula(text, names, syntax, &resolver);
}

}  // namespace Minisat
