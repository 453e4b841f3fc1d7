// The postulates of revision and update: the literature's verdicts found at
// the defaults, every printed counterexample re-checked from its text alone
// (each base and information parsed, changed again by a brute-force twin of
// the operator written here from its definition, the printed changed base
// compared, and the postulate's failure shown on those sets), faulty change
// functions caught by the checker, and the command line's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "core/merging/ChangePostulates.h"
#include "core/merging/PostulateProfiles.h"
#include "tests/Support.h"

namespace {

using Minisat::ChangeKind;
using Set = uint64_t;  // interpretations over N <= 3 atoms, bit i for interpretation i

int popcount(Set s) { return __builtin_popcountll(s); }
bool within(Set a, Set b) { return (a & ~b) == 0; }
std::vector<unsigned> members(Set s) {
    std::vector<unsigned> m;
    for (unsigned i = 0; i < 64; ++i)
        if ((s >> i) & 1) m.push_back(i);
    return m;
}
Set one(unsigned i) { return (Set)1 << i; }

// The differences m Δ k (as atom sets) for m in `phi` and k in `k`.
std::vector<unsigned> differences(Set k, Set phi) {
    std::vector<unsigned> d;
    for (unsigned m : members(phi))
        for (unsigned b : members(k)) d.push_back(m ^ b);
    return d;
}
// Those of `d` with no proper subset in `d`.
std::set<unsigned> inclusionMinimal(const std::vector<unsigned>& d) {
    std::set<unsigned> minimal;
    for (unsigned x : d) {
        bool least = true;
        for (unsigned y : d)
            if (y != x && (y & ~x) == 0) least = false;
        if (least) minimal.insert(x);
    }
    return minimal;
}

Set winslett(Set k, Set phi) {
    Set r = 0;
    for (unsigned b : members(k)) {
        const std::set<unsigned> minimal = inclusionMinimal(differences(one(b), phi));
        for (unsigned m : members(phi))
            if (minimal.count(m ^ b)) r |= one(m);
    }
    return r;
}

// Each operator by its definition, on sets of models, unit weights.
Set twin(const std::string& op, Set k, Set phi) {
    if (k == 0) return op == "forbus" || op == "winslett" ? 0 : phi;
    if (op == "fullmeet") return (k & phi) ? (k & phi) : phi;
    if (op == "borgida") return (k & phi) ? (k & phi) : winslett(k, phi);
    if (op == "winslett") return winslett(k, phi);
    Set r = 0;
    if (op == "dalal") {
        int least = 99;
        for (unsigned d : differences(k, phi)) least = std::min(least, popcount(d));
        for (unsigned m : members(phi))
            for (unsigned b : members(k))
                if (popcount(m ^ b) == least) r |= one(m);
    } else if (op == "forbus") {
        for (unsigned b : members(k)) {
            int least = 99;
            for (unsigned m : members(phi)) least = std::min(least, popcount(m ^ b));
            for (unsigned m : members(phi))
                if (popcount(m ^ b) == least) r |= one(m);
        }
    } else if (op == "satoh" || op == "weber") {
        const std::set<unsigned> minimal = inclusionMinimal(differences(k, phi));
        unsigned omega = 0;
        for (unsigned d : minimal) omega |= d;
        for (unsigned m : members(phi))
            for (unsigned b : members(k))
                if (op == "satoh" ? minimal.count(m ^ b) > 0 : ((m ^ b) & ~omega) == 0) r |= one(m);
    } else {
        ADD_FAILURE() << "no twin for " << op;
    }
    return r;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The models of one formula line: "true", "false", or a disjunction of
// conjunctions of literals over a, b, c ("a | !b" and "(a & !b) | c" alike).
Set lineModels(const std::string& line, int N) {
    const std::string f = trim(line);
    const Set all = (N == 6 ? ~(Set)0 : (one(1u << N) - 1));
    if (f == "true") return all;
    if (f == "false") return 0;
    Set models = 0;
    std::istringstream terms(f);
    for (std::string term; std::getline(terms, term, '|');) {
        unsigned fixed = 0, value = 0;
        std::istringstream lits(term);
        for (std::string lit; std::getline(lits, lit, '&');) {
            lit.erase(std::remove_if(lit.begin(), lit.end(), [](char c) { return c == '(' || c == ')'; }), lit.end());
            lit = trim(lit);
            const bool negative = lit[0] == '!';
            const int atom = lit[negative ? 1 : 0] - 'a';
            EXPECT_TRUE(atom >= 0 && atom < N) << line;
            fixed |= 1u << atom;
            value |= negative ? 0 : 1u << atom;
        }
        for (unsigned i = 0; i < (1u << N); ++i)
            if ((i & fixed) == value) models |= one(i);
    }
    return models;
}

// "{a, c} {}" or "none".
Set parseSet(const std::string& text) {
    Set s = 0;
    unsigned m = 0;
    for (char c : text) {
        if (c == '{') m = 0;
        if (c >= 'a' && c <= 'z') m |= 1u << (c - 'a');
        if (c == '}') s |= one(m);
    }
    return s;
}

// "# profile LABEL": a base K with its information φ and the printed changed
// base; "# formula LABEL": a formula alone, in `phi`.
struct Block {
    std::string label;
    bool pair = false;
    Set k = 0, phi = 0, changed = 0;
    bool sawAtoms = false, sawChanged = false;
};
struct Verdict {
    bool holds = false;
    std::vector<Block> blocks;
    std::string why;
};

// The verdicts of a run's output, by postulate, over N atoms.
std::map<std::string, Verdict> parse(const std::string& out, int N, const char* changedWord) {
    std::map<std::string, Verdict> verdicts;
    std::istringstream lines(out);
    Verdict* current = nullptr;
    Set* into = nullptr;  // the formula being read
    const std::string changedLine = std::string("# ") + changedWord + " base: ";
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (line[0] != '#' && line[0] != ' ' && (second == "holds" || second == "fails")) {
            current = &verdicts[first];
            current->holds = second == "holds";
            into = nullptr;
            continue;
        }
        if (current == nullptr) {
            ADD_FAILURE() << "a line before the first verdict: " << line;
            continue;
        }
        const bool profile = line.rfind("# profile ", 0) == 0;
        if (profile || line.rfind("# formula ", 0) == 0) {
            current->blocks.emplace_back();
            current->blocks.back().label = line.substr(10);
            current->blocks.back().pair = profile;
            current->blocks.back().phi = lineModels("true", N);
            into = profile ? nullptr : &current->blocks.back().phi;
            continue;
        }
        if (current->blocks.empty()) {
            ADD_FAILURE() << "a line outside a counterexample: " << line;
            continue;
        }
        Block& b = current->blocks.back();
        if (line.rfind(changedLine, 0) == 0) {
            b.changed = parseSet(line.substr(changedLine.size()));
            b.sawChanged = true;
        } else if (line.rfind("# ", 0) == 0) {
            current->why = line.substr(2);
        } else if (line.rfind("atoms", 0) == 0) {
            std::string expected = "atoms";
            for (int v = 0; v < N; ++v) expected += std::string(" ") + (char)('a' + v);
            EXPECT_EQ(line, expected);
            b.sawAtoms = true;
        } else if (line == "constraint") {
            into = &b.phi;
        } else if (line == "source K") {
            b.k = lineModels("true", N);
            into = &b.k;
        } else if (line.rfind("  ", 0) == 0 && into != nullptr) {
            *into &= lineModels(line, N);
        } else {
            ADD_FAILURE() << "unexpected line: " << line;
        }
    }
    return verdicts;
}

// The failure of `name` shown on the blocks' sets alone.
void recheck(const std::string& name, const std::vector<Block>& b) {
    SCOPED_TRACE(name);
    // The number of blocks is `n` (a failure otherwise).
    auto count = [&](size_t n) {
        EXPECT_EQ(b.size(), n);
        return b.size() == n;
    };
    const char number = name[1];
    if (number == '1' && count(1)) {
        EXPECT_FALSE(within(b[0].changed, b[0].phi));
    } else if (name == "R2" && count(1)) {
        EXPECT_NE(b[0].k & b[0].phi, 0u);
        EXPECT_NE(b[0].changed, b[0].k & b[0].phi);
    } else if (name == "U2" && count(1)) {
        EXPECT_TRUE(within(b[0].k, b[0].phi));
        EXPECT_NE(b[0].changed, b[0].k);
    } else if (number == '3' && count(1)) {
        EXPECT_NE(b[0].phi, 0u);
        if (name == "U3") {
            EXPECT_NE(b[0].k, 0u);
        }
        EXPECT_EQ(b[0].changed, 0u);
    } else if (number == '4' && count(2)) {
        EXPECT_EQ(b[0].k, b[1].k);
        EXPECT_EQ(b[0].phi, b[1].phi);
        EXPECT_NE(b[0].changed, b[1].changed);
    } else if ((number == '5' || name == "R6") && count(3)) {
        EXPECT_FALSE(b[1].pair);
        EXPECT_EQ(b[2].k, b[0].k);
        EXPECT_EQ(b[2].phi, b[0].phi & b[1].phi);
        const Set kept = b[0].changed & b[1].phi;
        if (number == '5') {
            EXPECT_FALSE(within(kept, b[2].changed));
        } else {
            EXPECT_NE(kept, 0u);
            EXPECT_FALSE(within(b[2].changed, kept));
        }
    } else if (name == "U6") {
        // K ⋄ φ1 and K ⋄ φ2 (φ2 = φ1 ∧ ψ after a formula ψ, or drawn).
        ASSERT_TRUE(b.size() == 2 || b.size() == 3);
        const Block &x = b.front(), &y = b.back();
        EXPECT_EQ(x.k, y.k);
        EXPECT_TRUE(within(x.changed, y.phi));
        EXPECT_TRUE(within(y.changed, x.phi));
        EXPECT_NE(x.changed, y.changed);
    } else if (name == "U7" && count(3)) {
        EXPECT_EQ(popcount(b[0].k), 1);
        EXPECT_EQ(b[1].k, b[0].k);
        EXPECT_EQ(b[2].k, b[0].k);
        EXPECT_EQ(b[2].phi, b[0].phi | b[1].phi);
        EXPECT_FALSE(within(b[0].changed & b[1].changed, b[2].changed));
    } else if (name == "U8" && count(3)) {
        EXPECT_EQ(b[0].phi, b[1].phi);
        EXPECT_EQ(b[2].phi, b[0].phi);
        EXPECT_EQ(b[2].k, b[0].k | b[1].k);
        EXPECT_NE(b[0].changed | b[1].changed, b[2].changed);
    } else if (b.size() != 0) {
        ADD_FAILURE() << "unknown postulate";
    }
}

struct KnownRow {
    std::string op;
    ChangeKind kind;
    std::vector<std::string> extra;  // options after the operator
    std::set<std::string> fails;     // exactly the postulates that fail
    std::string name;
};
void PrintTo(const KnownRow& row, std::ostream* os) { *os << row.name; }

const KnownRow knownRows[] = {
    {"dalal", ChangeKind::Revision, {}, {}, "dalal"},
    {"fullmeet", ChangeKind::Revision, {}, {}, "fullmeet"},
    {"satoh", ChangeKind::Revision, {}, {"R6"}, "satoh"},
    {"weber", ChangeKind::Revision, {}, {"R5", "R6"}, "weber"},
    {"borgida", ChangeKind::Revision, {}, {"R6"}, "borgida"},
    {"forbus", ChangeKind::Update, {}, {}, "forbus"},
    {"winslett", ChangeKind::Update, {}, {}, "winslett"},
    // Weber's R5 failure already on two atoms; R6 needs three.
    {"weber", ChangeKind::Revision, {"-atoms", "2", "-seed", "3"}, {"R5"}, "weber on two atoms"},
    // Satoh's R6 failure found from other seeds too, on fewer rounds.
    {"satoh", ChangeKind::Revision, {"-count", "100", "-seed", "11"}, {"R6"}, "satoh seed 11"},
};

class ChangePostulateKnown : public ::testing::TestWithParam<KnownRow> {};

// The verdicts are the literature's; every changed base printed is the
// twin's, and every counterexample stands on those sets.
TEST_P(ChangePostulateKnown, VerdictsOfTheLiteratureAndCounterexamplesThatStand) {
    const KnownRow& row = GetParam();
    const bool revision = row.kind == ChangeKind::Revision;
    std::vector<std::string> args = {"-postulates", revision ? "-revise" : "-update", row.op};
    args.insert(args.end(), row.extra.begin(), row.extra.end());
    const test::RunResult r = test::runVantrel(args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    int N = 3;
    for (size_t i = 0; i + 1 < row.extra.size(); ++i)
        if (row.extra[i] == "-atoms") N = std::stoi(row.extra[i + 1]);
    const std::map<std::string, Verdict> verdicts = parse(r.out, N, revision ? "revised" : "updated");
    const int total = revision ? 6 : 8;
    ASSERT_EQ(verdicts.size(), (size_t)total) << r.out;
    std::set<std::string> failed;
    for (int q = 1; q <= total; ++q) {
        const std::string name = (revision ? "R" : "U") + std::to_string(q);
        ASSERT_EQ(verdicts.count(name), 1u) << name << "\n" << r.out;
        const Verdict& v = verdicts.at(name);
        if (v.holds) {
            EXPECT_TRUE(v.blocks.empty()) << name;
            continue;
        }
        failed.insert(name);
        ASSERT_FALSE(v.blocks.empty()) << name;
        EXPECT_EQ(v.why.rfind(name + ": ", 0), 0u) << v.why;
        for (const Block& b : v.blocks) {
            if (!b.pair) continue;
            EXPECT_TRUE(b.sawAtoms && b.sawChanged) << name << " " << b.label;
            EXPECT_EQ(b.changed, twin(row.op, b.k, b.phi)) << name << " " << b.label;
        }
        recheck(name, v.blocks);
    }
    EXPECT_EQ(failed, row.fails) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Table, ChangePostulateKnown, ::testing::ValuesIn(knownRows), test::ByName());

// The program's operators agree with their twins on every pair of model
// sets over two atoms (and on the bases drawn as clauses by the checker over
// three), so that the verdicts above are those of the definitions.
TEST(ChangePostulateOperators, AgreeWithTheTwinsOnEveryPairOverTwoAtoms) {
    for (const Minisat::ChangeOperator& op : Minisat::changeOperators()) {
        SCOPED_TRACE(op.name);
        Minisat::InProcessChange change(op, 2);
        Minisat::ProfileGenerator gen(2, 0, false);
        for (Set k = 0; k < 16; ++k)
            for (Set phi = 0; phi < 16; ++phi)
                ASSERT_EQ(change.change(gen.cnfOf(k), gen.cnfOf(phi)), twin(op.name, k, phi))
                    << "K " << k << " phi " << phi;
    }
}

struct FaultyRow {
    ChangeKind kind;
    std::function<Set(Set k, Set phi, const Minisat::SmallCnf& phiCnf)> change;
    std::vector<std::string> fails;  // among the failures
    std::vector<std::string> holds;  // among the successes
    std::string name;
};
void PrintTo(const FaultyRow& row, std::ostream* os) { *os << row.name; }

const FaultyRow faultyRows[] = {
    // φ whatever K: R1, R3 to R6 hold, R2 not.
    {ChangeKind::Revision,
     [](Set, Set phi, const Minisat::SmallCnf&) { return phi; },
     {"R2"},
     {"R1", "R3", "R4", "R5", "R6"},
     "revision by phi alone"},
    // Dalal's but one model short when φ is written with an odd number of
    // clauses: the syntax matters.
    {ChangeKind::Revision,
     [](Set k, Set phi, const Minisat::SmallCnf& cnf) {
         const Set r = twin("dalal", k, phi);
         return cnf.size() % 2 ? r & (r - 1) : r;
     },
     {"R4"},
     {"R1"},
     "revision by the text"},
    // Dalal's models and one more outside φ.
    {ChangeKind::Revision,
     [](Set k, Set phi, const Minisat::SmallCnf&) {
         const Set outside = ~phi & 0xff;
         return twin("dalal", k, phi) | (outside & (0 - outside));
     },
     {"R1"},
     {},
     "revision beyond phi"},
    // Full meet as an update: the union over K's models breaks.
    {ChangeKind::Update,
     [](Set k, Set phi, const Minisat::SmallCnf&) { return k == 0      ? 0
                                                           : (k & phi) ? (k & phi)
                                                                       : phi; },
     {"U8"},
     {"U1", "U2", "U4"},
     "full meet as an update"},
    // Forbus's, but nothing for a base of several models.
    {ChangeKind::Update,
     [](Set k, Set phi, const Minisat::SmallCnf&) { return popcount(k) > 1 ? 0 : twin("forbus", k, phi); },
     {"U2", "U3", "U8"},
     {"U1", "U4", "U7"},
     "update of complete bases only"},
    // Dalal's revision as an update: K's models at the least distance
    // overall, not from each model of K.
    {ChangeKind::Update,
     [](Set k, Set phi, const Minisat::SmallCnf&) { return k == 0 ? 0 : twin("dalal", k, phi); },
     {"U8"},
     {"U1", "U2", "U3", "U4"},
     "revision as an update"},
};

class ChangePostulateFaulty : public ::testing::TestWithParam<FaultyRow> {};

// The checker run on a change function with a known fault finds it, and
// does not accuse the postulates the fault spares.
TEST_P(ChangePostulateFaulty, TheFaultIsFound) {
    const FaultyRow& row = GetParam();
    const int N = 3;
    const auto verdicts = Minisat::changePostulateVerdicts(
        row.kind,
        [&row](const Minisat::SmallCnf& k, const Minisat::SmallCnf& phi) {
            return row.change(Minisat::modelsOf(k, N), Minisat::modelsOf(phi, N), phi);
        },
        N, 200, 0);
    ASSERT_EQ(verdicts.size(), row.kind == ChangeKind::Revision ? 6u : 8u);
    std::map<std::string, bool> failed;
    for (const Minisat::ChangeVerdict& v : verdicts) {
        failed[v.name] = v.failed;
        if (v.failed) {
            EXPECT_FALSE(v.pieces.empty()) << v.name;
            EXPECT_EQ(v.why.rfind(std::string(v.name) + ": ", 0), 0u) << v.why;
        }
    }
    for (const std::string& p : row.fails) EXPECT_TRUE(failed.at(p)) << p;
    for (const std::string& p : row.holds) EXPECT_FALSE(failed.at(p)) << p;
}

INSTANTIATE_TEST_SUITE_P(Table, ChangePostulateFaulty, ::testing::ValuesIn(faultyRows), test::ByName());

// The same seed gives the same lines; the count is that of the rounds.
TEST(ChangePostulateMode, LinesAndSeeds) {
    const test::RunResult r = test::runVantrel({"-postulates", "-update", "winslett", "-count", "30"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::runVantrel({"-postulates", "-count", "30", "-seed", "0", "-update", "winslett"}).out, r.out);
    EXPECT_EQ(r.out.find("U1 holds on 30 profiles\n"), 0u) << r.out;
    EXPECT_NE(r.out.find("U7 holds on 30 profiles (premise met on "), std::string::npos) << r.out;
}

struct UsageRow {
    std::vector<std::string> args;  // after -postulates
    std::string message;
    std::string name;
};
void PrintTo(const UsageRow& row, std::ostream* os) { *os << row.name; }

const UsageRow usageRows[] = {
    {{"-revise", "forbus"},
     "Unknown revision operator: forbus (dalal, fullmeet, satoh, weber or borgida)",
     "update operator revising"},
    {{"-update", "dalal"}, "Unknown update operator: dalal (forbus or winslett)", "revision operator updating"},
    {{"-revise", "satoh", "-update", "forbus"}, "The options -revise and -update name two changes: give one", "both"},
    {{"-revise", "satoh", "-d", "hamming"}, "The option -d goes with merging, not with -revise", "with a distance"},
    {{"-a", "sum", "-update", "forbus"}, "The option -a goes with merging, not with -update", "with an aggregation"},
    {{"-update", "forbus", "-within", "sum"}, "The option -within goes with merging, not with -update", "with within"},
    {{"-revise"}, "The option -revise needs a value", "without operator"},
    {{"-revise", "satoh", "-atoms", "7"}, "-atoms", "too many atoms"},
};

class ChangePostulateCommandLine : public ::testing::TestWithParam<UsageRow> {};

TEST_P(ChangePostulateCommandLine, IsAUsageError) {
    std::vector<std::string> args = {"-postulates"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const test::RunResult r = test::runVantrel(args);
    EXPECT_EQ(r.status, 64) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, ChangePostulateCommandLine, ::testing::ValuesIn(usageRows), test::ByName());

}  // namespace

namespace {

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream cs(line.substr(1));
    for (std::string c; std::getline(cs, c, '|');) cells.push_back(trim(c));
    return cells;
}

// The lines of the section "## Revision and update" of docs/semantics.md.
std::vector<std::string> changeSection() {
    std::istringstream page(test::readFile(test::sourcePath("docs/semantics.md")));
    std::vector<std::string> lines;
    bool inSection = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Revision and update";
        if (inSection) lines.push_back(line);
    }
    return lines;
}

// The rows of the tables of postulates in docs/semantics.md, each with the
// kind of its table: its cells, the operator's name first.
std::vector<std::pair<ChangeKind, std::vector<std::string>>> documentedRows() {
    std::vector<std::pair<ChangeKind, std::vector<std::string>>> rows;
    const char* header = nullptr;
    for (const std::string& line : changeSection()) {
        if (line.rfind("| revision | R1", 0) == 0) header = "R";
        if (line.rfind("| update | U1", 0) == 0) header = "U";
        if (line.rfind("|", 0) != 0) header = nullptr;
        if (header == nullptr || line.rfind("| revision", 0) == 0 || line.rfind("| update", 0) == 0 ||
            line.rfind("|-", 0) == 0)
            continue;
        rows.push_back({header[0] == 'R' ? ChangeKind::Revision : ChangeKind::Update, cellsOf(line)});
    }
    return rows;
}

// The tables hold every operator once, each in the table of its kind.
TEST(ChangePostulateTable, TheDocumentedTablesHoldEveryOperator) {
    const auto rows = documentedRows();
    ASSERT_EQ(rows.size(), Minisat::changeOperators().size());
    for (const auto& [kind, cells] : rows) EXPECT_NE(Minisat::findChangeOperator(kind, cells[0]), nullptr) << cells[0];
}

// Each row of those tables is what the checker derives at the defaults
// (one operator per case, so that they run side by side).
class ChangePostulateTableRow : public ::testing::TestWithParam<const char*> {};

TEST_P(ChangePostulateTableRow, TheDocumentedRowIsTheCheckers) {
    const auto rows = documentedRows();
    const auto row = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.second[0] == GetParam(); });
    ASSERT_NE(row, rows.end()) << GetParam() << " has no row";
    const ChangeKind kind = row->first;
    const std::vector<std::string>& cells = row->second;
    const Minisat::ChangeOperator* op = Minisat::findChangeOperator(kind, cells[0]);
    ASSERT_NE(op, nullptr) << cells[0];
    Minisat::InProcessChange change(*op, 3);
    const auto verdicts = Minisat::changePostulateVerdicts(
        kind, [&change](const Minisat::SmallCnf& k, const Minisat::SmallCnf& phi) { return change.change(k, phi); }, 3,
        200, 0);
    ASSERT_EQ(cells.size(), verdicts.size() + 1) << cells[0];
    for (size_t q = 0; q < verdicts.size(); ++q)
        EXPECT_EQ(cells[q + 1], verdicts[q].failed ? "✗" : "✓") << cells[0] << " " << verdicts[q].name;
}

INSTANTIATE_TEST_SUITE_P(Operators, ChangePostulateTableRow,
                         ::testing::Values("dalal", "fullmeet", "satoh", "weber", "borgida", "forbus", "winslett"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

// The worked examples of docs/semantics.md: each changed base written there
// is the program's and the twin's.
TEST(ChangePostulateTable, TheWorkedExamplesAreThePrograms) {
    // "{}" is interpretation 0, "{a, c}" 5 (bit 0 for a).
    const std::map<std::string, std::pair<Set, Set>> examples = {
        {"**A complete base.**", {one(0), one(1) | one(3) | one(5) | one(6) | one(7)}},
        {"**A base of two models.**", {one(0) | one(4), one(3) | one(6) | one(7)}}};
    const std::pair<Set, Set>* example = nullptr;
    int rows = 0;
    for (const std::string& line : changeSection()) {
        if (line.rfind("### ", 0) == 0) example = nullptr;  // the postulates' tables
        for (const auto& [heading, sets] : examples)
            if (line.rfind(heading, 0) == 0) example = &sets;
        if (example == nullptr || line.rfind("| ", 0) != 0 || line.rfind("| operator", 0) == 0) continue;
        const std::vector<std::string> cells = cellsOf(line);
        ASSERT_EQ(cells.size(), 3u) << line;
        const Minisat::ChangeOperator* op = nullptr;
        for (const Minisat::ChangeOperator& o : Minisat::changeOperators())
            if (cells[0] == o.name) op = &o;
        ASSERT_NE(op, nullptr) << line;
        Minisat::ProfileGenerator gen(3, 0, false);
        Minisat::InProcessChange change(*op, 3);
        const Set documented = parseSet(cells[1]);
        EXPECT_EQ(change.change(gen.cnfOf(example->first), gen.cnfOf(example->second)), documented) << line;
        EXPECT_EQ(twin(op->name, example->first, example->second), documented) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 14);
}

}  // namespace
