// vantrel as a library: build or read a merging instance, merge it under a
// distance and an aggregation with a MaxSAT solver, and get the optimum, the
// merged models with their distances, the result CNF and the JSON report as
// values.
//
// No function here ends the process, prints unless asked (Options::progress,
// Options::warnings), or keeps signal handlers or resource settings beyond a
// call: failures are exceptions derived from vantrel::Error, carrying the exit
// status and the message line the command-line program prints for the same
// failure.  Solver runs started by a call end with it, with every process
// they started; an interrupt (SIGINT) during a call ends them and the call
// throws Interrupted.  Calls are serialised: one merging at a time per
// process.  An interrupt ends the calls waiting for the running one too
// (they throw Interrupted without starting), and one taken by a call in
// another thread than the main thread is sent on to the main thread once
// the caller's handlers are back, where the program hears its Ctrl-C.
#ifndef vantrel_include_vantrel_h
#define vantrel_include_vantrel_h

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

// The exit statuses of the command-line program, which the errors carry.
enum class Status : int { Success = 0, FileError = 1, SolverOrInterrupt = 2, BadInput = 3, Usage = 64 };

// The base of every error: the status and the message line (without '\n'),
// the lines printed before it when there were any (details), and the JSON
// report of the failed run ("" when the run had not started).
class Error : public std::runtime_error {
   public:
    Error(Status status, const std::string& message, std::string details = "", std::string report = "");
    Status status() const { return status_; }
    const std::string& message() const { return message_; }
    const std::string& details() const { return details_; }
    const std::string& report() const { return report_; }

   private:
    Status status_;
    std::string message_, details_, report_;
};

// A malformed or inconsistent input, or no optimum (status 3); line and
// column of the input where the message names them, 0 otherwise.
class InputError : public Error {
   public:
    InputError(const std::string& message, std::string details = "", std::string report = "");
    int line() const { return line_; }
    int column() const { return column_; }

   private:
    int line_ = 0, column_ = 0;
};
// Options out of place (status 64).
class UsageError : public Error {
   public:
    explicit UsageError(const std::string& message) : Error(Status::Usage, message) {}
};
// The solver could not run, failed or ran out of time (status 2).
class SolverError : public Error {
   public:
    using Error::Error;
};
// SIGINT or SIGXCPU during the call (status 2).
class Interrupted : public SolverError {
   public:
    using SolverError::SolverError;
};
// A file that cannot be read or written (status 1).
class IoError : public Error {
   public:
    using Error::Error;
};
// Memory exhausted (status 3).
class OutOfMemory : public Error {
   public:
    using Error::Error;
};

// A source: its clauses (DIMACS literals over atoms 1..N), weight >= 1, name.
struct Source {
    std::vector<std::vector<int>> clauses;
    long long weight = 1;
    std::string name;  // "" for none
};

// A merging instance.  Atoms are numbered 1..N; N is the largest atom
// mentioned by a clause, a weight or a name (an atom with a weight or a name
// is an atom of the instance and of every merged model, clauses or not), or
// `atoms` when larger: the atoms beyond are declared only, as by a DIMACS
// header, free in every merged model and not listed.
struct Instance {
    std::vector<std::vector<int>> constraint;  // the integrity constraint (empty: true)
    std::vector<Source> sources;
    std::vector<long long> atomWeights;  // [v-1]: weight of atom v (missing: 1)
    std::vector<std::string> atomNames;  // [v-1]: name of atom v ("" or missing: none)
    int atoms = 0;

    // Reads an instance file (extended DIMACS, plain or gzipped).  Profiles
    // (formulas over named atoms) are read by FormulaProfile, and merged
    // from their file: merge(path) takes either format.
    static Instance fromFile(const std::string& path);
    // Reads an instance from its text (extended DIMACS).
    static Instance fromText(const std::string& text);
    // The instance as extended DIMACS text.
    std::string toDimacs() const;
    // N: the atoms the instance ranges over.
    int atomCount() const;
};

// A profile (formulas over named atoms, the input format of the same name)
// as the program's reader gives it: `instance` holds its clauses over the
// atoms 1..atoms and the auxiliary variables of its formulas above them
// (weight 0, each fixed by the atoms), the sources named as in the profile;
// `dimacs` is its extended DIMACS text, as `vantrel INPUT OUT -dimacs` writes it.
struct FormulaProfile {
    Instance instance;
    int atoms = 0;
    std::string dimacs;

    // Reads a profile file (plain or gzipped); an error names the file
    // ("PATH:LINE:COLUMN: ..."), as the program's.
    static FormulaProfile fromFile(const std::string& path);
    // Reads a profile from its text; an error names it `name`.
    static FormulaProfile fromText(const std::string& text, const std::string& name);
};

// Reads `text` as one formula of the profile syntax, over any names: a
// syntax error is an InputError at its line and column in `text`
// ("formula:LINE:COLUMN: expected ..., found ...").
void checkFormula(const std::string& text);

struct Options {
    std::string distance = "hamming";  // "hamming" or "drastic"
    std::string aggregation = "sum";   // "sum", "max", "psum", "leximin", "leximax", "quota" or "owa"
    int power = 2;                     // of "psum", 2 to 8
    std::string lexEncoding;           // of "leximin", "leximax", "owa": "pairwise" or "compact"; "": pairwise
    // Of "quota" (required there, with distance "drastic"): the quota K, from
    // 1 to the total source weight; 0: not given.
    long long quota = 0;
    // Of "owa" (required there): the weights W1, ..., Wm of the ordered
    // weighted average, each >= 0, m the total source weight; empty: not
    // given.
    std::vector<long long> owa;
    std::string within;  // DA²: "sum" or "max" within each source; "" for none
    // Removed-set merging: "sigma", "card", "max", "gmax" or "inclusion"
    // (as -removed); "" for none.  With it `distance` and `aggregation` are
    // not read, `power` stays at its default and `within` must be "".
    std::string removed;
    std::string format;  // of an input file: "dimacs", "profile"; "": by its name
    // Path of a MaxSAT solver program; "": the program's own engine solves
    // in the process (as -solver builtin).
    std::string solver;
    int timeout = 0;  // seconds per solver run and for the listing; 0: no limit
    // Merged models listed: 0 all, K > 0 at most K, -1 none.  The listing
    // also ends at an interrupt and after `timeout` seconds (then
    // Result::modelsComplete is false).
    int models = 0;
    bool show = false;  // "c p show" lines in the result CNF
    // Write the problem files only (OUT.wcnf, and the result CNF of the
    // lexicographic aggregations, not optimised): nothing is solved, no
    // merged base.
    bool problemOnly = false;
    // Keep what the questions (Result::table, explain, entails, consistent)
    // need: a copy of the frame's distance clauses in a solver.  false saves
    // that memory on large runs; the questions then throw UsageError.
    bool questions = true;
    // Output base name OUT (OUT.wcnf, OUT.opt, OUT.cnf are written and kept);
    // "": a private temporary folder, removed with the Result.
    std::string output;
    // Where the program's progress lines and warnings go; null: nowhere.
    FILE* progress = nullptr;
    FILE* warnings = nullptr;
    // The most ⊆-minimal differences or models of the base that revise and
    // update enumerate (-enumeration-limit), from 1; past it the call throws
    // an InputError (status 3) and writes no result.
    long long enumerationLimit = 100000;
};

// A merged model: its literals over 1..N, each by name ("-name" when false,
// the number when unnamed), its distance to each source and its aggregate
// (one value for sum, max, psum, quota, owa; the sorted vector for leximin, leximax).
struct Model {
    std::vector<int> literals;
    std::vector<std::string> names;
    std::vector<long long> distances;
    std::vector<long long> aggregate;
};

// A row of the distance table: a model of the integrity constraint over the
// atoms (literals 1..A and the names of its true atoms), its distance to
// each source, its aggregate, and whether it is merged.
struct TableRow {
    std::vector<int> literals;
    std::vector<std::string> atoms;
    std::vector<long long> distances;
    std::vector<long long> aggregate;
    bool merged = false;
};

// The distance table, rows sorted by aggregate (ties by their sets of true
// atoms), as `-table` prints it.  Past the limit: no row, `complete` false
// and `modelCount` the number of models ("" when not known).
struct DistanceTable {
    std::vector<TableRow> rows;
    bool complete = false;
    bool marked = false;  // the merged marks are known (a solver ran)
    std::string modelCount;
    bool sourceWithoutModel = false;  // no distance exists: no row
};

// Why (not) this interpretation, as `-explain` prints it.  `merged`,
// `optimum` and `difference` mean something only when `optimised` (a solver
// ran); `lossPosition` (from 1) and the two values there are those of the
// lexicographic aggregations, `difference` that of the others.
struct Explanation {
    std::vector<int> literals;
    std::vector<std::string> atoms;
    bool satisfiesConstraint = false;
    std::vector<std::string> violated;  // the falsified clauses (literals) or formulas (their texts)
    bool sourceWithoutModel = false;
    std::vector<long long> distances;
    std::vector<long long> aggregate;
    bool optimised = false;
    bool hasOptimum = false;
    std::vector<long long> optimum;
    bool merged = false;
    long long difference = 0;
    long long lossPosition = 0, lossMine = 0, lossTheirs = 0;
    // Removed-set merging (Options::removed) only: the items it falsifies,
    // each as (source, formula text or clause literals); whether they form
    // a removed set (a model of the constraint); else the true atoms of a
    // model of the constraint that falsifies a proper subset of them.
    bool removed = false;
    std::vector<std::pair<std::string, std::string>> falsified;
    bool removedSet = false;
    bool hasSmaller = false;
    std::vector<std::string> smaller;
    // Aggregation "quota": the sources at distance 0 (each by its name, else
    // its number from 1), their total weight, the quota and whether that
    // weight reaches it.  "owa": the distances repeated by the sources'
    // weights and sorted decreasing, and the weight W1, W2, ... of each
    // place (the aggregate is their weighed sum).  Both as -explain's line.
    bool quotaTerms = false;
    std::vector<std::string> satisfiedSources;
    long long satisfiedWeight = 0, quota = 0;
    bool quotaMet = false;
    bool owaTerms = false;
    std::vector<long long> sortedDistances, placeWeights;
    // A revision or an update (not dalal's, which merges and explains as a
    // merging): `change` true, the operator's verdict as -explain prints it
    // (`verdict`, "in the result: ..." or "not in the result: ..."), and the
    // facts it names, each a set of true atoms: `changeDifference` (when
    // `hasDifference`) the
    // interpretation's difference with `baseModel` (a model of the base,
    // when `hasBaseModel`), `changeMinimal` the minimal difference it is
    // checked against (satoh: inside its least difference; weber: Ω, the
    // union of the minimal differences; winslett: a smaller difference of
    // a model of the new information); forbus: `changeDistance`, its
    // distance to `baseModel`, and `leastDistance`, that model's least
    // distance to the new information (-1 otherwise).  The merging's fields
    // stay at their defaults, but literals and atoms.
    bool change = false;
    std::string changeOperator;
    bool inResult = false;
    std::string verdict;
    std::vector<std::string> changeDifference, changeMinimal, baseModel;
    bool hasDifference = false, hasBaseModel = false;
    long long changeDistance = -1, leastDistance = -1;
};

// The answer to entails / consistent: `known` false without a solver;
// `witness` a merged model that falsifies the formula (entails, when it does
// not hold) or satisfies it (consistent, when it holds).
struct FormulaAnswer {
    bool known = false;
    bool holds = false;
    bool hasWitness = false;
    Model witness;  // literals and names only
};

class Workspace;
class RunQuestions;

class Result {
   public:
    // The optimal aggregate (one value, or the sorted vector of the
    // lexicographic aggregations); empty without a solver.
    std::vector<long long> optimum;
    bool hasOptimum = false;
    // The aggregates (the optimum, each model's, each question's) are sorted
    // vectors, not one value each.
    bool sortedAggregate = false;
    std::vector<Model> models;             // the listed merged models
    bool modelsComplete = false;           // false when the limit cut the listing
    std::vector<std::string> sourceNames;  // one per source ("" when unnamed)
    std::string report;                    // the JSON report of the run
    // The result CNF ("" when the run wrote none).
    const std::string& cnfPath() const { return cnf; }
    // Copies the result CNF to `path`, whole or not at all as the program
    // writes its files (a temporary name renamed onto `path` once complete;
    // a device or a FIFO written in place), never onto the input file.
    // IoError when there is none, the copy fails or `path` is the input.
    void writeCnf(const std::string& path) const;

    // The questions to the merged base, answered after the run as the
    // command line's -table, -explain, -entails and -consistent answer them.
    // A word that is no atom, or a malformed formula, is a UsageError.
    DistanceTable table(long long limit = 4096) const;
    // `atoms`: the true atoms, names or numbers separated by blanks or commas.
    Explanation explain(const std::string& atoms) const;
    // A formula in the profile syntax over the instance's names or numbers.
    FormulaAnswer entails(const std::string& formula) const;
    FormulaAnswer consistent(const std::string& formula) const;

    // The merged base as a formula of the profile syntax over the atoms, as
    // -formula 1 prints it: a disjunction of prime implicants that covers the
    // merged models ("false" when there is none, "true" when every
    // interpretation is merged), each atom by its name, else its number.
    // A UsageError without a merged base (problemOnly) or when it needs more
    // than `limit` terms.
    std::string formula(long long limit = 4096) const;

   private:
    friend class ResultBuilder;
    friend bool equivalent(const Result& a, const Result& b);
    friend bool equivalent(const Result& a, const std::string& formula);
    std::string cnf;
    std::string input;  // the instance file read
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<RunQuestions> questions;
};

// Merges the instance file `path` (extended DIMACS or a profile, plain or
// gzipped; Options::format, else by the name) or the instance under `options`.
Result merge(const std::string& path, const Options& options = Options());
Result merge(const Instance& instance, const Options& options = Options());

// Revises the base K, the instance's one source, by its integrity
// constraint φ, the new information, as "-revise OP" does: `op` is
// "dalal", "fullmeet", "satoh", "weber" or "borgida".  update() changes it
// as "-update OP": "forbus" or "winslett".  Another count of sources is an
// InputError naming it; an unknown operator a UsageError.  The options
// distance, aggregation and power are not read, within and lexEncoding
// must stay empty.  Dalal is the merging of the one source under hamming
// and sum (solver, optimum and questions as for merge); the other
// operators need no solver and have no optimum nor distances: their result
// answers entails, consistent and explain (the operator's verdict,
// Explanation::change), not table (a UsageError).
// Result::models are the models of the result projected on the atoms.
Result revise(const std::string& path, const std::string& op, const Options& options = Options());
Result revise(const Instance& instance, const std::string& op, const Options& options = Options());
Result update(const std::string& path, const std::string& op, const Options& options = Options());
Result update(const Instance& instance, const std::string& op, const Options& options = Options());

// Whether two merged bases have the same models over the atoms (the same
// number of atoms, each of the same name), or a merged base and a formula
// of the profile syntax over its atoms; by satisfiability calls, without
// listing either.  A UsageError without a merged base, for atoms that
// differ or a malformed formula.
bool equivalent(const Result& a, const Result& b);
bool equivalent(const Result& a, const std::string& formula);

// The postulate checker of `vantrel -postulates`: the rationality
// postulates IC0-IC8, Maj and Arb of an operator (its options at their
// defaults) tried on `count` random profiles of `atoms` atoms named a, b,
// c, ... drawn from `seed`, each merged in the process.  The same options
// give the same verdicts and counterexamples as the command line.
struct PostulateOptions {
    std::string distance = "hamming";  // "hamming" or "drastic"
    std::string aggregation = "sum";   // an operator the checker takes
    std::string within;                // "sum" or "max" for DA²; "" for none
    // Of "quota" (with distance "drastic"): the quota K; 0 for a strict
    // majority of each profile's total weight.
    long long quota = 0;
    // Of "owa" (required there): W1, ..., Wm; a profile of total weight
    // above m takes Wm for the weights past the end.
    std::vector<long long> owa;
    int count = 200;  // 1 .. 1000000
    unsigned seed = 0;
    int atoms = 3;  // 1 .. 6
    // In place of distance .. owa: the postulates R1-R6 of this revision or
    // U1-U8 of this update (`vantrel -postulates -revise OP`, `-update OP`),
    // each change made by the program's own operator; "" for merging.
    std::string revise;
    std::string update;
};

// A profile of a counterexample with its merged base, or a formula: `text`
// is the profile in the profile format, or the formula's lines (conjoined),
// each as the command line prints it; `merged` the merged interpretations
// of a profile in increasing order, each as the names of its true atoms.
// Of revision and update: a profile is a base K (its one source "K")
// changed by φ (its constraint), `merged` the changed base.
struct PostulatePiece {
    std::string label;  // "E1 under mu", "mu2", ...
    bool profile = true;
    std::string text;
    std::vector<std::vector<std::string>> merged;
};

// A postulate's verdict: `holds` on every profile tried, else the smallest
// counterexample found (its profiles and formulas) and `why` (the command
// line's line "# IC6: ..." without "# "); for a postulate with a premise,
// on how many profiles it was met.
struct PostulateVerdict {
    std::string name;  // "IC0" .. "IC8", "Maj", "Arb"; "R1" .. "R6"; "U1" .. "U8"
    bool holds = true;
    bool hasPremise = false;
    int premiseMet = 0;
    std::vector<PostulatePiece> counterexample;
    std::string why;
};

// The verdicts in the order IC0 .. IC8, Maj, Arb (R1 .. R6, U1 .. U8).  An
// unknown distance, operator or within-source aggregation, an operator the
// checker does not take, a count or a number of atoms out of range is a
// UsageError with the command line's line, so are revise and update both
// given, an unknown revision or update operator and, with one, a distance,
// aggregation, within, quota or owa other than the default; an interrupt
// ends the rounds (Interrupted).
std::vector<PostulateVerdict> postulates(const PostulateOptions& options = PostulateOptions());

// The version of the library, as `vantrel --version` prints it.
const char* version();

}  // namespace vantrel

#endif
