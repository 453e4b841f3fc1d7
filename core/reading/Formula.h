// Propositional formulas over numbered atoms: the tree, its text syntax, its
// truth value under an assignment, and its clauses.
//
//   Formula        a tree stored as nodes in one vector, every node after its
//                  operands, the root last; atoms are variables 1, 2, ...
//   AtomNames      the names of the atoms: name -> variable and back
//   parseFormula   reads one formula of the text syntax below, naming atoms
//                  through an AtomNames; throws FormulaError (line, column,
//                  what was expected, what was found)
//   evaluate       the truth value under an assignment of the atoms
//   asClauses      whether the formula is a clause set as it is written, and
//                  its clauses
//   encodeFormula  appends clauses equivalent to the formula to a ClauseSet,
//                  with auxiliary variables from the caller's counter
//
// The syntax, from the tightest: atoms (a letter or '_' first, then letters,
// digits, '_', '.', '\'', and not a keyword), `true`, `false` and
// parentheses; negation `!`, `~` or `not`; `&` or `and`; `|` or `or`; `->`
// (right-associative); `<->` (left-associative).  The keywords are the
// words of the syntax and of the profile format: not and or true false atoms
// weight constraint source.  `#` starts a comment that runs to the end of the
// line.  A formula ends at the end of its line unless a parenthesis is still
// open.  Where the caller allows it, a decimal number K is atom K.
//
// The operations walk the node vector, not the tree, so no depth of the
// formula costs stack (only parentheses nest the parser, at most
// maxFormulaNesting deep).
#ifndef vantrel_core_Formula_h
#define vantrel_core_Formula_h

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "utils/ClauseSet.h"

namespace Minisat {

enum class FormulaOp : uint8_t { True, False, Atom, Not, And, Or, Implies, Iff };

// One node: `var` of an Atom (>= 1); `left` the operand of a Not and the left
// operand of a binary node, `right` its right operand; both index nodes
// before this one (-1 when unused).
struct FormulaNode {
    FormulaOp op;
    int var;
    int left;
    int right;
};

// A formula: `nodes` in an order where operands come before the node using
// them, each node but the root used once, the root last.  The builders
// append one node and return its index; a parsed formula is never empty.
struct Formula {
    std::vector<FormulaNode> nodes;

    int root() const { return (int)nodes.size() - 1; }
    int addConstant(bool value) { return push({value ? FormulaOp::True : FormulaOp::False, 0, -1, -1}); }
    int addAtom(int var) { return push({FormulaOp::Atom, var, -1, -1}); }
    int addNot(int operand) { return push({FormulaOp::Not, 0, operand, -1}); }
    // `op` one of And, Or, Implies, Iff.
    int addBinary(FormulaOp op, int left, int right) { return push({op, 0, left, right}); }

   private:
    int push(FormulaNode n) {
        nodes.push_back(n);
        return root();
    }
};

// Whole formulas combined (their nodes copied): `!f` and `left op right`.
Formula negation(const Formula& f);
Formula combine(FormulaOp op, const Formula& left, const Formula& right);

// The largest atom of `f` (0 when it has none).
int largestAtom(const Formula& f);

// Names of atoms.  A name belongs to one variable and a variable has at most
// one name; `add` gives a new name the variable after the largest named one.
class AtomNames {
   public:
    // The variable named `name`, 0 when none is.
    int find(std::string_view name) const;
    // Names the variable after the largest named one; `name` must be new.
    int add(const std::string& name);
    // Names `var` (>= 1), replacing its former name and freeing `name` from
    // the variable that had it.
    void set(int var, const std::string& name);
    // The name of `var`, "" when it has none.
    const std::string& name(int var) const;
    // The largest named variable.
    int largest() const { return (int)byVar.size() - 1; }

   private:
    std::vector<std::string> byVar{""};  // entry 0 unused
    std::unordered_map<std::string, int> byName;
};

// What the caller allows in a formula.
struct FormulaSyntax {
    bool newAtoms = true;  // an unknown name is added to the names; else an error
    int maxNumber = 0;     // numbers 1..maxNumber are atoms; 0: no numbers
};

// Where the caller says which atom a word is (the questions' names and
// numbers, see QuestionScope::atomOf): the atom, 0 for none, -1 for a word
// that could be more than one atom, with `why` saying which.
class AtomResolver {
   public:
    virtual ~AtomResolver() = default;
    virtual int atomOf(std::string_view word, std::string& why) const = 0;
};

// A syntax error at `line`:`column` (from 1, columns in bytes).  what() is
// "expected EXPECTED, found FOUND".
class FormulaError : public std::runtime_error {
   public:
    FormulaError(int line, int column, const std::string& expected, const std::string& found);
    int line;
    int column;
    std::string expected;
    std::string found;
};

// A position in a text: the byte `offset`, and its line and column.
struct TextCursor {
    std::string_view text;
    size_t offset = 0;
    int line = 1;
    int column = 1;
};

// Parentheses nest at most this deep.
constexpr int maxFormulaNesting = 1000;

// Reads one formula from `at`: blanks and comments first, then the formula,
// up to the end of its line or of the text; `at` is left on the line feed
// that ends it (or at the end).  Anything else after the formula on its line
// is an error.
Formula parseFormula(TextCursor& at, AtomNames& names, const FormulaSyntax& syntax);
// The whole `text` as one formula (a line feed outside parentheses ends it:
// only blanks and comments may follow).
Formula parseFormula(std::string_view text, AtomNames& names, const FormulaSyntax& syntax);
// The same, each name and number (1..syntax.maxNumber) the atom that
// `resolver` says: an unknown or ambiguous one is an error.
Formula parseFormula(std::string_view text, AtomNames& names, const FormulaSyntax& syntax,
                     const AtomResolver& resolver);

// The truth value of `f` where atom v has the value `value(v)` (any callable
// from int to bool).
template <class Value>
bool evaluate(const Formula& f, Value value) {
    std::vector<char> at(f.nodes.size());
    for (size_t i = 0; i < f.nodes.size(); ++i) {
        const FormulaNode& n = f.nodes[i];
        bool l = n.left >= 0 && at[(size_t)n.left], r = n.right >= 0 && at[(size_t)n.right];
        bool v = false;
        switch (n.op) {
            case FormulaOp::True:
                v = true;
                break;
            case FormulaOp::False:
                v = false;
                break;
            case FormulaOp::Atom:
                v = value(n.var);
                break;
            case FormulaOp::Not:
                v = !l;
                break;
            case FormulaOp::And:
                v = l && r;
                break;
            case FormulaOp::Or:
                v = l || r;
                break;
            case FormulaOp::Implies:
                v = !l || r;
                break;
            case FormulaOp::Iff:
                v = l == r;
                break;
        }
        at[i] = v;
    }
    return at.back() != 0;
}
// `truth[v]` the value of atom v (entry 0 unused; every atom of `f` covered).
bool evaluate(const Formula& f, const std::vector<bool>& truth);

// Whether `f`, read with the constants folded and the negations pushed
// through `!`, `&`, `|` and `->` (never through `<->`), is a conjunction of
// disjunctions of literals: `a & (b | !c)`, `a & b -> c`, `!(a | b)`.  When
// it is, `clauses` receives them, left to right (replaced): none when `f` is
// true, one empty clause when it is false; a literal twice in a clause stays
// twice, a clause holding a literal and its negation stays.
bool asClauses(const Formula& f, std::vector<std::vector<int>>& clauses);

// Appends to `out` clauses whose models, restricted to the atoms, are the
// models of `f`, each extending in exactly one way: every auxiliary variable
// is defined by the atoms.  Pre-condition: every atom of `f` is below
// `nextVar`, the next free variable, which the auxiliaries are taken from.
//
// The formula is split as `asClauses` reads it, into conjuncts and their
// disjuncts: one clause per conjunct, in order (so a clause set gets its
// clauses and no auxiliary).  A disjunct that is no literal stands in its
// clause as the literal of its top node; every binary node under it gets
// one auxiliary (a negation costs none), numbered in node order, with its
// definition (x <-> l & r: -x l, -x r, x -l -r; x <-> l | r: -x l r, x -l,
// x -r; x <-> (l -> r): -x -l r, x l, x -r; x <-> (l <-> r): -x -l r,
// -x l -r, x l r, x -l -r), the definitions of a conjunct before its clause.
// Constants are folded first: a true `f` appends nothing, a false one the
// empty clause.  When `definitions` is given, every definition clause is
// appended there too (the same clause, in the same order).  A counter that
// would pass INT_MAX - 1 ends the process (status 3).
void encodeFormula(const Formula& f, ClauseSet& out, int& nextVar, ClauseSet* definitions = nullptr);

}  // namespace Minisat

#endif
