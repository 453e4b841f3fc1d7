// Revision and update run by the program (-revise OP, -update OP): on random
// instances of one base K and new information φ over at most four atoms,
// written in both formats (random weights, weight-0 atoms, a profile's
// auxiliaries, inconsistent K or φ, an empty clause now and then), the
// listed models, the verdict of -explain on an interpretation, the answers
// of -entails and -consistent on a random literal and the formula of
// -formula are those of the operator's definition, computed here by trying
// every interpretation; dalal lists what -d hamming -a sum lists.  Then the
// instance errors, the usage errors, the enumeration limit (status 3 and no
// OUT.cnf), the verbose line and the report's fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Support.h"
#include "vantrel/vantrel.h"

using nlohmann::json;

namespace {

using Clauses = std::vector<std::vector<int>>;
using Models = std::set<unsigned>;  // bit i-1: atom i

// One problem to test, kept free of any file format so that the same object can be written as
// DIMACS and as a profile. Literals are signed and count from 1: 2 is the second atom, -2 its
// negation, and 0 must not occur, since it would make the shift in satisfies() negative.
struct Instance {
    int atoms = 1;
    std::vector<int> weight;  // [i-1]: atom i
    // Written into both formats but not read by Definition, so the expected models do not depend
    // on it: scaling the one source's weight leaves the order of its distances unchanged.
    int sourceWeight = 1;
    // Both are conjunctions of clauses. With no clause at all the formula is true everywhere; with
    // one empty clause it is true nowhere.
    Clauses phi, K;
};

// A literal holds when its atom's bit equals its sign: for m = 1 and literal -2, the shift gives
// 0, which matches the 0 wanted by a negative literal. An empty clause leaves `sat` false and so
// rejects m, while an empty list of clauses accepts it.
bool satisfies(unsigned m, const Clauses& cnf) {
    for (const auto& c : cnf) {
        bool sat = false;
        for (int l : c) sat = sat || (((m >> (std::abs(l) - 1)) & 1) == (l > 0 ? 1u : 0u));
        if (!sat) return false;
    }
    return true;
}

// Tries all 2^atoms interpretations, which is affordable only because instances are tiny. The
// set's ascending order lets show() print equal sets as equal strings.
Models models(const Instance& in, const Clauses& cnf) {
    Models out;
    for (unsigned m = 0; m < (1u << in.atoms); m++)
        if (satisfies(m, cnf)) out.insert(m);
    return out;
}

// The definitions, over the model sets of K and φ.
struct Definition {
    // A reference, not a copy: the instance has to outlive the Definition built on it.
    const Instance& in;
    Models K, phi;
    explicit Definition(const Instance& i) : in(i), K(models(i, i.K)), phi(models(i, i.phi)) {}

    // The atoms that count in a difference.
    unsigned delta(unsigned a, unsigned b) const {
        // Weight-0 atoms are dropped here, so they never count in minimality or distance. For a =
        // 5, b = 3 and weights 1, 0, 2, atoms 2 and 3 differ, but only atom 3 is kept: d = 4, and
        // distance() gives 2.
        unsigned d = 0;
        for (int i = 0; i < in.atoms; i++)
            if (in.weight[(size_t)i] > 0 && (((a ^ b) >> i) & 1)) d |= 1u << i;
        return d;
    }
    long distance(unsigned a, unsigned b) const {
        long d = 0;
        for (int i = 0; i < in.atoms; i++)
            if ((delta(a, b) >> i) & 1) d += in.weight[(size_t)i];
        return d;
    }
    // Whether d is ⊆-minimal among `all`.
    static bool least(unsigned d, const std::vector<unsigned>& all) {
        // `(e & d) == e` says that e is contained in d, and `e != d` keeps repeated entries from
        // ruling each other out. In {1, 3}, 1 is minimal and 3 is not, as 1 lies inside it. If 0
        // is present, it is the only minimal difference.
        for (unsigned e : all)
            if (e != d && (e & d) == e) return false;
        return true;
    }
    // Computes the expected models of one operator, always a subset of φ's. The early returns come
    // first because the searches below need at least one model on each side: without a pair to
    // compare, `best` would stay at LONG_MAX.
    Models result(const std::string& op) const {
        // Tested before K, so an inconsistent φ gives no model whatever the base is.
        if (phi.empty()) return {};
        const bool update = op == "forbus" || op == "winslett";
        // The two families part here: an update works from each model of the base, so no base
        // model means no result, while a revision falls back on the new information alone.
        if (K.empty()) return update ? Models() : phi;
        Models both;
        for (unsigned m : phi)
            if (K.count(m)) both.insert(m);
        // Only these two take the plain conjunction when K and φ agree. The others must not share
        // the shortcut: with weight-0 atoms they also keep models of φ that differ from a model of
        // K in those atoms alone.
        if ((op == "fullmeet" || op == "borgida") && !both.empty()) return both;
        if (op == "fullmeet") return phi;
        Models out;
        if (op == "dalal") {
            // Two passes: the smallest distance over all pairs must be known before any model can
            // be kept. Ties are all kept, and the set absorbs a w reached from several k.
            long best = LONG_MAX;
            for (unsigned w : phi)
                for (unsigned k : K) best = std::min(best, distance(w, k));
            for (unsigned w : phi)
                for (unsigned k : K)
                    if (distance(w, k) == best) out.insert(w);
            return out;
        }
        if (op == "satoh" || op == "weber") {
            // Differences are pooled over all pairs, so minimality is global here, unlike the loop
            // per base model below.
            std::vector<unsigned> all;
            for (unsigned w : phi)
                for (unsigned k : K) all.push_back(delta(w, k));
            // The union of the minimal differences, used by weber alone. Take K = {3}, φ = {0, 1,
            // 2} and weights of 1: the differences are 3, 2 and 1, the minimal ones 2 and 1, so
            // omega = 3. Satoh keeps 1 and 2; weber also keeps 0, whose difference 3 fits inside
            // omega.
            unsigned omega = 0;
            for (unsigned d : all)
                if (least(d, all)) omega |= d;
            for (unsigned w : phi)
                for (unsigned k : K) {
                    const unsigned d = delta(w, k);
                    if (op == "satoh" ? least(d, all) : (d & ~omega) == 0) out.insert(w);
                }
            return out;
        }
        // Each base model chooses its own closest models of φ, and the choices are united. With K
        // = {0, 3}, φ = {1, 3} and weights of 1, k = 0 picks 1 and k = 3 picks 3, so both stay,
        // where satoh's global pool would keep only 3. Borgida gets here only when K and φ share
        // no model. A name tested nowhere above would also end here and be treated like winslett.
        for (unsigned k : K) {  // forbus, winslett, borgida
            // Pool and minimum are rebuilt for every k; carried over from one base model to the
            // next, they would turn the local choice into a global one.
            std::vector<unsigned> all;
            long best = LONG_MAX;
            for (unsigned w : phi) {
                all.push_back(delta(w, k));
                best = std::min(best, distance(w, k));
            }
            for (unsigned w : phi)
                if (op == "forbus" ? distance(w, k) == best : least(delta(w, k), all)) out.insert(w);
        }
        return out;
    }
};

// Gives 0 to `most` clauses, so a formula can be trivially true. Literals are drawn independently,
// so a clause may repeat an atom or hold both its signs; the definition and the program have to
// cope with either.
Clauses randomCnf(std::mt19937& rng, int atoms, int most) {
    Clauses cnf((size_t)(rng() % (most + 1)));
    for (auto& c : cnf) {
        const int len = rng() % 30 == 0 ? 0 : 1 + (int)(rng() % 3);  // now and then the empty clause
        for (int j = 0; j < len; j++) c.push_back((int)(rng() % atoms + 1) * (rng() % 2 ? 1 : -1));
    }
    return cnf;
}

Instance randomInstance(std::mt19937& rng) {
    Instance in;
    in.atoms = 1 + (int)(rng() % 4);
    // Weights run from 0 to 3, so about one atom in four does not count in differences.
    for (int i = 0; i < in.atoms; i++) in.weight.push_back((int)(rng() % 4));
    in.sourceWeight = 1 + (int)(rng() % 3);
    in.phi = randomCnf(rng, in.atoms, 1 + in.atoms);
    in.K = randomCnf(rng, in.atoms, 2 + in.atoms);
    return in;
}

// Position carries the meaning: clauses before the `s` line are the new information φ, those after
// it the base K. The header gives the number of atoms and of sources, not of clauses. An empty
// clause becomes a line holding only 0.
std::string dimacs(const Instance& in) {
    std::ostringstream s;
    s << "p cnf " << in.atoms << " 1\n";
    for (int i = 0; i < in.atoms; i++) s << "w " << i + 1 << " " << in.weight[(size_t)i] << "\n";
    auto clauses = [&](const Clauses& cnf) {
        for (const auto& c : cnf) {
            for (int l : c) s << l << " ";
            s << "0\n";
        }
    };
    clauses(in.phi);
    s << "s " << in.sourceWeight << "\n";
    clauses(in.K);
    return s.str();
}

// Position i names atom i+1, for writing profiles and for reading formulas back. There are four
// names because randomInstance() draws at most four atoms; a larger draw needs a longer table.
const char* const atomNames[] = {"p", "q", "r", "s"};

// Declares the atoms in index order, so that atom numbers in the program's listing mean the same
// bits as for the DIMACS text.
std::string profile(const Instance& in) {
    std::ostringstream s;
    s << "atoms";
    for (int i = 0; i < in.atoms; i++) s << " " << atomNames[i];
    s << "\n";
    for (int i = 0; i < in.atoms; i++) s << "weight " << atomNames[i] << " " << in.weight[(size_t)i] << "\n";
    auto lit = [](int l) { return std::string(l < 0 ? "!" : "") + atomNames[std::abs(l) - 1]; };
    // Every other clause of two literals or more, l1 | l2 | ..., is written
    // (l1 & l2) | (l1 & !l2) | l2 | ...: the same models, and auxiliaries
    // that the reader defines in both K and φ.
    int written = 0;
    auto formulas = [&](const Clauses& cnf) {
        if (cnf.empty()) s << "  true\n";  // an entry has one formula at least
        for (const auto& c : cnf) {
            s << "  ";
            if (c.empty()) s << "false";
            size_t from = 0;
            // The short circuit makes `written` count only clauses of two literals or more, and it
            // runs on from φ into K. For {1, -2, 3} the line is (p & !q) | (p & q) | !q | r: the
            // two bracketed terms together say p, and the rest starts at the second literal.
            if (c.size() >= 2 && written++ % 2 == 0) {
                s << "(" << lit(c[0]) << " & " << lit(c[1]) << ") | (" << lit(c[0]) << " & " << lit(-c[1]) << ")";
                from = 1;
            }
            for (size_t j = from; j < c.size(); j++) s << (j ? " | " : "") << lit(c[j]);
            s << "\n";
        }
    };
    s << "constraint\n";
    formulas(in.phi);
    s << "source base " << in.sourceWeight << "\n";
    formulas(in.K);
    return s.str();
}

// The models of the `v` lines of a listing.
Models listed(const std::string& out) {
    Models m;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("v ", 0) != 0) continue;
        std::istringstream lits(line.substr(2));
        unsigned model = 0;
        int l;
        // Stops at the closing 0. Negative literals need no action because their bit is already 0.
        while (lits >> l && l != 0)
            if (l > 0) model |= 1u << (l - 1);
        // The set alone would hide a repeated model, so a failed insertion is reported as an error
        // in the listing.
        EXPECT_TRUE(m.insert(model).second) << "listed twice: " << line;
    }
    return m;
}

std::string show(const Models& m) {
    std::string s = "{";
    for (unsigned x : m) s += " " + std::to_string(x);
    return s + " }";
}

// The models over `atoms` atoms of a formula of -formula's form: "true",
// "false", or terms "(l & l) | l" whose literals are atom names or numbers
// (`names` null), "!" for a negation.
Models formulaModels(const std::string& text, int atoms, const char* const* names) {
    // A disjunction of terms, each a conjunction of signed atoms: "(p & !q) | r" becomes {1, -2}
    // and {3}. "true" is one empty term, which every interpretation meets, and "false" is no term,
    // which none meets.
    std::vector<std::vector<int>> terms;
    if (text == "true") terms.push_back({});
    if (text != "true" && text != "false") {
        // The added separator closes the last term like the others, so the loop needs no special
        // case for it; `lits` below does the same with " & ".
        std::string rest = text + " | ";
        for (size_t bar; (bar = rest.find(" | ")) != std::string::npos; rest = rest.substr(bar + 3)) {
            std::string term = rest.substr(0, bar);
            if (term.front() == '(') term = term.substr(1, term.size() - 2);
            terms.emplace_back();
            std::string lits = term + " & ";
            for (size_t amp; (amp = lits.find(" & ")) != std::string::npos; lits = lits.substr(amp + 3)) {
                std::string word = lits.substr(0, amp);
                const bool negated = word[0] == '!';
                if (negated) word = word.substr(1);
                int atom = 0;
                for (int i = 0; i < atoms; i++)
                    if (names != nullptr ? word == names[i] : word == std::to_string(i + 1)) atom = i + 1;
                // A formula may speak only of the instance's own atoms; any other word, an
                // auxiliary for example, matches nothing and fails here.
                EXPECT_NE(atom, 0) << word << " in " << text;
                terms.back().push_back(negated ? -atom : atom);
            }
        }
    }
    Models out;
    // Each literal is checked as a unit clause by satisfies(), so formulas and clauses are read
    // under one convention for bits and signs.
    for (unsigned m = 0; m < (1u << atoms); m++)
        for (const auto& t : terms)
            if (std::all_of(t.begin(), t.end(), [&](int l) { return satisfies(m, {{l}}); })) out.insert(m);
    return out;
}

// The operator's name decides the option, as in Definition::result(). Only dalal is given a
// solver.
std::vector<std::string> changeArgs(const std::string& op) {
    const bool update = op == "forbus" || op == "winslett";
    std::vector<std::string> args = {update ? "-update" : "-revise", op};
    if (op == "dalal") args.insert(args.end(), {"-solver", "builtin"});
    return args;
}

struct OperatorRow {
    std::string name;
};
// googletest finds this function through the row's namespace and uses it to print the parameter;
// without it a failure would show the row's raw bytes.
void PrintTo(const OperatorRow& row, std::ostream* os) { *os << row.name; }

class ChangeRunRandom : public ::testing::TestWithParam<OperatorRow> {};

TEST_P(ChangeRunRandom, ModelsVerdictAndAnswersFollowTheDefinitionInBothFormats) {
    const std::string op = GetParam().name;
    // A fixed seed for each operator, so a failing round can be run again, and a different one for
    // each: dalal gets 7 + 5*31 + 100 = 262, satoh 277.
    std::mt19937 rng(7 + (unsigned)op.size() * 31 + (unsigned)op[0]);
    test::TempDir dir;
    int inconsistent = 0, changed = 0, auxiliaries = 0;
    for (int round = 0; round < 40; round++) {
        const Instance in = randomInstance(rng);
        const Definition def(in);
        const Models expected = def.result(op);
        inconsistent += def.K.empty() || def.phi.empty();
        // The result is always part of φ, so this counts rounds where the operator drops some of
        // φ's models and keeps others.
        changed += expected != def.phi && !expected.empty();
        // Mostly a model of φ, whose verdict is the operator's own, half of
        // the time one that the operator leaves out when there is one.
        unsigned explained = (unsigned)(rng() % (1u << in.atoms));
        std::vector<unsigned> left;
        for (unsigned m : def.phi)
            if (!expected.count(m)) left.push_back(m);
        if (!left.empty() && rng() % 2 == 0)
            explained = left[rng() % left.size()];
        else if (!def.phi.empty() && rng() % 3 != 0)
            explained = *std::next(def.phi.begin(), (long)(rng() % def.phi.size()));
        const int literal = (int)(rng() % in.atoms + 1) * (rng() % 2 ? 1 : -1);
        // These starting values are also the answers for an empty result: everything is entailed
        // and nothing is consistent with it.
        bool entails = true, consistent = false;
        for (unsigned m : expected) {
            const bool holds = ((m >> (std::abs(literal) - 1)) & 1) == (literal > 0 ? 1u : 0u);
            entails = entails && holds;
            consistent = consistent || holds;
        }
        for (const bool asProfile : {false, true}) {
            const std::string input = dir.file(asProfile ? "in.profile" : "in.txt");
            test::writeFile(input, asProfile ? profile(in) : dimacs(in));
            std::string atoms, lit;
            for (int i = 0; i < in.atoms; i++)
                if ((explained >> i) & 1)
                    atoms += (atoms.empty() ? "" : " ") + (asProfile ? atomNames[i] : std::to_string(i + 1));
            lit = (literal < 0 ? "!" : "") +
                  (asProfile ? std::string(atomNames[std::abs(literal) - 1]) : std::to_string(std::abs(literal)));
            // The listing, the explanation, both queries and the formula come from one run, so
            // they are all checked against the same `expected`.
            std::vector<std::string> args = {
                input, dir.file("out"), "-models", "0",       "-explain",         atoms,      "-entails",
                lit,   "-consistent",   lit,       "-report", dir.file("r.json"), "-formula", "1"};
            for (const auto& a : changeArgs(op)) args.push_back(a);
            const test::RunResult r = test::runVantrel(args);
            const std::string where = std::string(asProfile ? "profile" : "dimacs") + ", round " +
                                      std::to_string(round) + ":\n" + (asProfile ? profile(in) : dimacs(in));
            // Stops the test, since the report read below can only be relied on after a successful
            // run.
            ASSERT_EQ(r.status, 0) << where << r.out << r.err;
            EXPECT_EQ(show(listed(r.out)), show(expected)) << where;
            const json report = json::parse(test::readFile(dir.file("r.json")));
            // Dalal's merging explains as the sum does ("merged").
            const json& verdict = report["explain"];
            // Reads `in_result` when the explanation is that of a change and otherwise falls back
            // to `merged`, so one check serves both forms.
            EXPECT_EQ(verdict.value("in_result", verdict.value("merged", false)), expected.count(explained) == 1)
                << where << "explained " << explained << ": " << report["explain"]["verdict"];
            EXPECT_EQ(report["entails"]["holds"].get<bool>(), entails) << where << lit;
            EXPECT_EQ(report["consistent"]["holds"].get<bool>(), consistent) << where << lit;
            EXPECT_EQ(show(formulaModels(report["formula"]["text"], in.atoms, asProfile ? atomNames : nullptr)),
                      show(expected))
                << where << report["formula"]["text"];
            EXPECT_EQ(report["change"]["operator"], op);
            // The answers' lines name the models by the change, or by
            // dalal's merging.
            const bool merges = op == "dalal" && !def.K.empty() && !def.phi.empty();
            // Dalal runs as a merging only when both sides have a model; with an inconsistent K or
            // φ its answers speak of revised models.
            const std::string kind = merges ? "merged" : op == "forbus" || op == "winslett" ? "updated" : "revised";
            const std::string entailsLine = "c Entails " + lit + ": " +
                                            (entails ? "yes, every " + kind + " model satisfies it\n"
                                                     : "no, this " + kind + " model falsifies it:");
            const std::string consistentLine = "c Consistent " + lit + ": " +
                                               (consistent ? "yes, this " + kind + " model satisfies it:"
                                                           : "no, no " + kind + " model satisfies it\n");
            EXPECT_NE(r.out.find(entailsLine), std::string::npos) << where << entailsLine << "\n" << r.out;
            EXPECT_NE(r.out.find(consistentLine), std::string::npos) << where << consistentLine << "\n" << r.out;
            if (asProfile) auxiliaries += report["instance"]["auxiliary_variables"].get<int>() > 0;
            EXPECT_EQ(report["status"], 0);
            if (op == "dalal" && !def.K.empty() && !def.phi.empty()) {
                // One-source merging: the same listing as -d hamming -a sum.
                const test::RunResult sum = test::runVantrel(
                    {input, dir.file("sum"), "-d", "hamming", "-a", "sum", "-solver", "builtin", "-models", "0"});
                ASSERT_EQ(sum.status, 0) << sum.err;
                // Drops everything before the compilation time, and afterTime then drops that line
                // too, since a time differs from run to run.
                const auto tail = [](const std::string& out) { return out.substr(out.find("c Compilation time")); };
                const auto afterTime = [&](const std::string& out) {
                    const std::string t = tail(out);
                    return t.substr(t.find('\n'));
                };
                // Only the first run was asked to explain, so its output is cut where the
                // explanation starts before the two are compared.
                EXPECT_EQ(afterTime(r.out).substr(0, afterTime(r.out).find("c Explain")), afterTime(sum.out)) << where;
            }
        }
    }
    // The rounds reach the cases that matter.
    EXPECT_GT(inconsistent, 0);
    // Without these counters, a change to the generator could leave the rounds with trivial
    // instances only and the test would still pass.
    EXPECT_GT(changed, 0);
    EXPECT_GT(auxiliaries, 0);
}

// The library's explanation of every interpretation of random instances is
// the command line's verdict, in the result exactly as the definition has
// it, its base model one of K's; dalal's merging explains as a merging.
TEST_P(ChangeRunRandom, TheLibrarysExplanationIsTheCommandLines) {
    const std::string op = GetParam().name;
    const bool update = op == "forbus" || op == "winslett";
    // Other constants and the second letter give instances other than the first test's.
    std::mt19937 rng(91 + (unsigned)op.size() * 17 + (unsigned)op[1]);
    test::TempDir dir;
    int named = 0;
    for (int round = 0; round < 12; round++) {
        const Instance in = randomInstance(rng);
        const Definition def(in);
        const Models expected = def.result(op);
        const std::string input = dir.file("in.txt");
        test::writeFile(input, dimacs(in));
        vantrel::Options options;
        options.models = -1;
        const vantrel::Result result =
            update ? vantrel::update(input, op, options) : vantrel::revise(input, op, options);
        const bool merges = op == "dalal" && !def.K.empty() && !def.phi.empty();
        // Covers interpretations outside φ as well, which must be explained as not in the result.
        for (unsigned m = 0; m < (1u << in.atoms); m++) {
            std::string atoms;
            for (int i = 0; i < in.atoms; i++)
                if ((m >> i) & 1) atoms += (atoms.empty() ? "" : " ") + std::to_string(i + 1);
            const vantrel::Explanation x = result.explain(atoms);
            const std::string where = dimacs(in) + "explained {" + atoms + "}: " + x.verdict;
            // A merging fills `merged` rather than the fields of a change, so these rounds end
            // here, without the command-line comparison.
            if (merges) {
                EXPECT_FALSE(x.change) << where;
                EXPECT_EQ(x.merged, expected.count(m) == 1) << where;
                continue;
            }
            ASSERT_TRUE(x.change) << where;
            EXPECT_EQ(x.changeOperator, op);
            EXPECT_EQ(x.inResult, expected.count(m) == 1) << where;
            std::vector<std::string> args = {input, dir.file("out"), "-explain", atoms, "-report", dir.file("r.json")};
            for (const auto& a : changeArgs(op)) args.push_back(a);
            const test::RunResult r = test::runVantrel(args);
            ASSERT_EQ(r.status, 0) << where << r.err;
            const json report = json::parse(test::readFile(dir.file("r.json")));
            EXPECT_EQ(report["explain"]["verdict"], x.verdict) << where;
            EXPECT_NE(r.out.find("c   " + op + ": " + x.verdict + "\n"), std::string::npos) << where << r.out;
            if (!x.hasBaseModel) continue;
            named++;
            unsigned base = 0;
            // The base model arrives as the numbers of its true atoms, in text; {"1", "3"} becomes
            // 5, the form that Definition::K holds.
            for (const std::string& a : x.baseModel) base |= 1u << (std::stoi(a) - 1);
            EXPECT_EQ(def.K.count(base), 1u) << where;
        }
    }
    // Fullmeet and dalal are not required to name a base model: dalal's merged rounds, for one,
    // leave the loop before the count. The others must name one at least once, or the check above
    // would never have run.
    if (op != "fullmeet" && op != "dalal") {
        EXPECT_GT(named, 0);
    }
}

// A name added here must also be known to Definition::result() and, if it is an update, to the
// `update` tests repeated in this file.
const OperatorRow operatorRows[] = {{"dalal"},   {"fullmeet"}, {"satoh"},   {"weber"},
                                    {"borgida"}, {"forbus"},   {"winslett"}};
INSTANTIATE_TEST_SUITE_P(Operators, ChangeRunRandom, ::testing::ValuesIn(operatorRows), test::ByName());

// Two atoms a, b; the base a ∧ b, the new information ¬a ∨ ¬b: two minimal
// differences ({a}, {b}), and with c free in K two models of the base.
const char* const contradicted = "p cnf 3 1\n-1 -2 0\ns 1\n1 0\n2 0\n3 -3 0\n";

// Status 3 goes with errors found in the instance or while enumerating, 64 with errors in the
// options themselves.
struct ErrorRow {
    std::string name;
    std::string instance;  // DIMACS text
    std::vector<std::string> args;
    int status;
    std::string message;  // a part of standard error
};
void PrintTo(const ErrorRow& row, std::ostream* os) { *os << row.name; }

class ChangeRunErrors : public ::testing::TestWithParam<ErrorRow> {};

// Each error has its line and status; past the limit nothing stands under
// OUT.cnf, not even the file of an earlier run, and the report says why.
TEST_P(ChangeRunErrors, EndWithTheirLineAndStatusAndNoResult) {
    const ErrorRow& row = GetParam();
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), row.instance);
    test::writeFile(dir.file("out.cnf"), "p cnf 1 0\n");  // an earlier run's
    std::vector<std::string> args = {dir.file("in.txt"), dir.file("out"), "-report", dir.file("r.json")};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const test::RunResult r = test::runVantrel(args);
    EXPECT_EQ(r.status, row.status) << r.out << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    // A usage error is held only to its line and status; the report and the removal of the old
    // OUT.cnf are checked for status 3 alone.
    if (row.status == 3) {
        EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
        const json report = json::parse(test::readFile(dir.file("r.json")));
        EXPECT_EQ(report["status"], 3);
        EXPECT_NE(report["message"].get<std::string>().find(row.message), std::string::npos);
        EXPECT_TRUE(report["files"]["cnf"].is_null());
    }
}

// With a limit of 1, `contradicted` is just too large in both respects: two minimal differences
// and two base models. Borgida's row gives only the start of the message, so it does not fix which
// of the two is reported. The unknown names are valid for the opposite option, which shows that
// -revise and -update keep separate lists.
const ErrorRow errorRows[] = {
    {"two sources",
     "p cnf 2 2\ns 1\n1 0\ns 1\n2 0\n",
     {"-revise", "satoh"},
     3,
     "c ERROR! -revise satoh takes exactly one source, the base: the instance has 2"},
    {"no source",
     "p cnf 2 0\n1 0\n",
     {"-update", "forbus"},
     3,
     "c ERROR! -update forbus takes exactly one source, the base: the instance has 0"},
    {"dalal two sources",
     "p cnf 2 2\ns 1\n1 0\ns 1\n2 0\n",
     {"-revise", "dalal", "-solver", "builtin"},
     3,
     "c ERROR! -revise dalal takes exactly one source, the base: the instance has 2"},
    {"minimal differences past the limit",
     contradicted,
     {"-revise", "satoh", "-enumeration-limit", "1"},
     3,
     "c More than 1 minimal differences to enumerate (-enumeration-limit raises the limit)"},
    {"models of the base past the limit",
     contradicted,
     {"-update", "forbus", "-enumeration-limit", "1"},
     3,
     "c More than 1 models of the base to enumerate"},
    {"borgida past the limit", contradicted, {"-revise", "borgida", "-enumeration-limit", "1"}, 3, "c More than 1 "},
    {"unknown revision",
     contradicted,
     {"-revise", "forbus"},
     64,
     "c Unknown revision operator: forbus (dalal, fullmeet, satoh, weber or borgida)"},
    {"unknown update", contradicted, {"-update", "dalal"}, 64, "c Unknown update operator: dalal (forbus or winslett)"},
    {"both",
     contradicted,
     {"-revise", "satoh", "-update", "forbus"},
     64,
     "c The options -revise and -update name two changes: give one"},
    {"with an aggregation",
     contradicted,
     {"-revise", "satoh", "-a", "sum"},
     64,
     "c The option -a goes with merging, not with -revise"},
    {"with a distance",
     contradicted,
     {"-update", "winslett", "-d", "hamming"},
     64,
     "c The option -d goes with merging, not with -update"},
    {"with within",
     contradicted,
     {"-revise", "dalal", "-within", "sum"},
     64,
     "c The option -within goes with merging, not with -revise"},
    {"a table without aggregate",
     contradicted,
     {"-revise", "weber", "-table", "text"},
     64,
     "c The option -table needs an aggregate, which -revise weber has not"},
};
INSTANTIATE_TEST_SUITE_P(Table, ChangeRunErrors, ::testing::ValuesIn(errorRows), test::ByName());

struct EnumeratedRow {
    std::string name;
    std::string instance;
    std::vector<std::string> args;
    std::string line;  // on standard output
    // Null stands for a quantity that was not enumerated, which the report must tell apart from a
    // count of 0.
    json differences, baseModels;
    bool baseConsistent;
    std::string count = "";  // the count line of -models, when given
};
void PrintTo(const EnumeratedRow& row, std::ostream* os) { *os << row.name; }

class ChangeRunEnumerated : public ::testing::TestWithParam<EnumeratedRow> {};

// What was enumerated, on the verbose line and in the report, and the line
// of an inconsistent base.
TEST_P(ChangeRunEnumerated, TheVerboseLineAndTheReportSayIt) {
    const EnumeratedRow& row = GetParam();
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), row.instance);
    std::vector<std::string> args = {dir.file("in.txt"), dir.file("out"),   "-verbose", "1",
                                     "-report",          dir.file("r.json")};
    // In every row the change option and its operator must be the first two entries, as the checks
    // below read args[0] and args[1].
    args.insert(args.end(), row.args.begin(), row.args.end());
    const test::RunResult r = test::runVantrel(args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(row.line), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(row.count), std::string::npos) << r.out;
    const json report = json::parse(test::readFile(dir.file("r.json")));
    const json& change = report["change"];
    EXPECT_EQ(change["minimal_differences"], row.differences);
    EXPECT_EQ(change["base_models"], row.baseModels);
    EXPECT_EQ(change["base_consistent"], row.baseConsistent);
    // Fixed rather than a column: every instance in the table has a satisfiable φ. A row with an
    // inconsistent one would need a field of its own.
    EXPECT_EQ(change["information_consistent"], true);
    EXPECT_EQ(change["kind"], row.args[0] == "-revise" ? "revision" : "update");
    // The report's key is the option without its dash: "-revise" is looked up as "revise".
    EXPECT_EQ(report["options"][row.args[0].substr(1)], row.args[1]);
    // Merging's options must not appear to have been chosen; a missing key and an explicit null
    // both pass.
    for (const char* merging : {"distance", "aggregation", "power"})
        EXPECT_TRUE(report["options"].value(merging, json()).is_null()) << merging;
    // The comparison is exact, so an extra stage or another order fails.
    std::vector<std::string> stages;
    for (const json& stage : report["stages"]) stages.push_back(stage["name"]);
    EXPECT_EQ(stages, (std::vector<std::string>{"read", "change"}));
    EXPECT_EQ(report["files"]["cnf"], dir.file("out.cnf"));
    EXPECT_TRUE(test::fileExists(dir.file("out.cnf")));
}

// φ is ¬1 and leaves atom 2 free, so it has two models, the 2 in the count lines of the revisions
// below; K asks for both 2 and ¬2.
const char* const inconsistentBase = "p cnf 2 1\n-1 0\ns 1\n2 0\n-2 0\n";
// On `contradicted`, satoh and weber count 2 differences over all pairs together, while winslett
// counts them for each base model: 2 models with 2 minimal differences each make 4.
const EnumeratedRow enumeratedRows[] = {
    // clang-format off
    {"satoh", contradicted, {"-revise", "satoh"}, "c enumerated: 2 minimal differences\n", 2, nullptr, true},
    {"weber", contradicted, {"-revise", "weber"}, "c enumerated: 2 minimal differences\n", 2, nullptr, true},
    {"fullmeet", contradicted, {"-revise", "fullmeet"}, "c enumerated: nothing\n", nullptr, nullptr, true},
    {"fullmeet with a solver", contradicted, {"-revise", "fullmeet", "-solver", "builtin", "-timeout", "5"},
     "c -revise fullmeet runs no solver: -path, -solver and -timeout are not used\n", nullptr, nullptr, true},
    {"forbus", contradicted, {"-update", "forbus"}, "c enumerated: 2 models of the base\n", nullptr, 2, true},
    {"winslett", contradicted, {"-update", "winslett"},
     "c enumerated: 4 minimal differences, 2 models of the base\n", 4, 2, true},
    {"update of an inconsistent base", inconsistentBase, {"-update", "winslett", "-models", "0"},
     "c The base has no model: its update has none\nc enumerated: nothing\n", nullptr, nullptr, false,
     "c Number of updated models: 0\n"},
    {"revision of an inconsistent base", inconsistentBase, {"-revise", "satoh", "-models", "0"},
     "c The base has no model: its revision is the new information\n", nullptr, nullptr, false,
     "c Number of revised models: 2\n"},
    // Dalal's count line is its merging's.
    {"dalal of an inconsistent base", inconsistentBase, {"-revise", "dalal", "-models", "0"},
     "c The base has no model: its revision is the new information\n", nullptr, nullptr, false,
     "c Number of merged models: 2\n"},
    // clang-format on
};
INSTANTIATE_TEST_SUITE_P(Table, ChangeRunEnumerated, ::testing::ValuesIn(enumeratedRows), test::ByName());

}  // namespace
