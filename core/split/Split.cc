// The split mode, phase by phase.  Clause i of the formula is held by the
// solver as (clause i) or not s_i, with s_i = variable limitVar + i, so the
// positive literal of s_i switches the clause on.  Every vector below except
// `cnf` holds such selector literals (or their negations, which name the same
// clause).  Phases:
//   1. integrity constraint: a random satisfiable subset, cut to its bound;
//   2. bases: with the integrity constraint imposed, repeatedly find a failed
//      set of the other clauses, switch one of its clauses off (it goes to
//      `transitionLit`), and keep the rest as a base; the switched-off clause
//      is then imposed and the failed set forbidden for good;
//   3. every base is made satisfiable on its own;
//   4. completion: the first `nbUnsat` bases get their switched-off clauses
//      back plus random clauses that agree with them; the others get random
//      clauses that agree with them and the integrity constraint, then
//      clauses of the integrity constraint up to the target size;
//   5. each base is checked against the integrity constraint, and the
//      instance is written.
// `clearSolver` separates the phases: it takes the solver back to the input
// clauses, so facts and forbidden sets of one phase never leak into the next.
#include "core/split/Split.h"

#include <zlib.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/reading/Dimacs.h"
#include "core/run/OutputFiles.h"
#include "utils/Fatal.h"

using namespace Minisat;

namespace {

// Next value of the run's random stream, reduced modulo `size`.  Every caller
// makes sure that `size` > 0.
int draw(int size) { return (int)(random() % size); }

// A size computed in double precision, truncated toward zero and kept within
// 0..INT_MAX.
int truncatedSize(double x) {
    if (!(x > 0)) return 0;
    if (x >= (double)INT_MAX) return INT_MAX;
    return (int)x;
}

struct SplitRun {
    vec<vec<Lit>> cnf;
    SplitSolver S;
    int limitVar = 0;
    int szCl = 0;  // problem clauses the solver holds for the input
    vec<Lit> selectors, integritySeletor;
    vec<vec<Lit>> dataBaseSelector;
    vec<Lit> transitionLit;
    vec<bool> stateDataBase;

    vec<Lit>& clauseOf(Lit selector) { return cnf[var(selector) - limitVar]; }
};

// Makes every literal of `lits` that has no value a fact, in order.
void imposeUnassigned(SplitSolver& S, const vec<Lit>& lits) {
    for (int i = 0; i < lits.size(); i++)
        if (S.value(lits[i]) == l_Undef) S.uncheckedEnqueue(lits[i]);
}

// Reads the formula and gives clause i to the solver with selector
// limitVar + i.  addClause_ sorts the clause in place and drops repeats; the
// selector, the highest variable, stays last and is taken off again, so
// `cnf` keeps the clauses in that normalised form.  A clause holding a
// literal and its complement is not stored by the solver: `szCl` counts the
// clauses it did store, which are the ones `clearSolver` must keep.
void readFormula(SplitRun& run, const char* cnfName) {
    gzFile in = openInput(cnfName);
    parse_DIMACS(in, run.S, run.cnf);
    gzclose(in);

    run.limitVar = run.S.nVars();
    printf("c Number of clauses: %d\n", run.cnf.size());
    printf("c Number of variables: %d\n", run.limitVar);
    for (int i = 0; i < run.cnf.size(); i++) {
        Var s = run.S.newVar();
        run.cnf[i].push(~mkLit(s));
        run.S.addClause_(run.cnf[i]);
        run.cnf[i].pop();
        run.selectors.push(mkLit(s));
    }
    run.szCl = run.S.nClauses();
}

void chooseIntegrityConstraint(SplitRun& run, int pMu, unsigned seed) {
    srandom(seed);
    extractSatPart(run.selectors, run.integritySeletor, run.S, run.limitVar);
    randomlyReduceVec(run.integritySeletor, truncatedSize(run.cnf.size() * (pMu / 100.0) + 1.0));
    printf("c Size of the integrity constraint: %d\n", run.integritySeletor.size());
}

// One base from a failed set of `cs` under the current facts.  Returns false
// when no base was found (nothing fails: no core is left) or when the
// switched-off clause already has a value; the base found then stays.
bool findBase(SplitRun& run, const vec<Lit>& cs, vec<Lit>& lastConflict) {
    SplitSolver& S = run.S;
    run.dataBaseSelector.push();
    vec<Lit>& cc = run.dataBaseSelector.last();
    lastConflict.clear();
    cs.copyTo(cc);
    int pos = -1;
    while (!S.solve(cc)) {
        if (S.conflict.size() == 0) {  // the facts alone fail: no core to take
            pos = -1;
            break;
        }
        S.conflict.copyTo(cc);
        S.conflict.copyTo(lastConflict);
        for (int i = 0; i < cc.size(); i++) cc[i] = ~cc[i];
        pos = draw(cc.size());
        cc[pos] = ~cc[pos];
    }
    if (pos < 0) {
        run.dataBaseSelector.pop();
        return false;
    }
    Lit switchedOff = cc[pos];
    cc[pos] = cc.last();
    cc.last() = switchedOff;
    run.transitionLit.push(~switchedOff);
    S.addClause_(lastConflict);
    // The switched-off clause leaves the base in both cases: a base lists only
    // clauses in force, so that the instance written is the one checked.
    cc.pop();
    if (S.value(switchedOff) != l_Undef) return false;
    S.uncheckedEnqueue(~switchedOff);
    return true;
}

void findBases(SplitRun& run, int k) {
    for (int i = 0; i < run.integritySeletor.size(); i++) run.S.uncheckedEnqueue(run.integritySeletor[i]);
    vec<Lit> cs, lastConflict;
    for (int i = 0; i < run.selectors.size(); i++)
        if (run.S.value(run.selectors[i]) == l_Undef) cs.push(run.selectors[i]);
    while (run.dataBaseSelector.size() < k) {
        if (!findBase(run, cs, lastConflict)) break;
        if (!run.S.solve()) break;
    }
    if (run.dataBaseSelector.size() < k)
        printf("c Warning: not enough core to compute %d bases: %d\n", k, run.dataBaseSelector.size());
}

// Drops clauses from each base until it is satisfiable on its own; the last
// clause dropped becomes the base's entry of `transitionLit`.
void makeBasesSatisfiable(SplitRun& run) {
    SplitSolver& S = run.S;
    S.clearSolver(run.szCl);
    for (int i = 0; i < run.dataBaseSelector.size(); i++) {
        vec<Lit>& base = run.dataBaseSelector[i];
        while (!S.solve(base)) {
            if (S.conflict.size() == 0) break;  // cannot happen without facts
            Var v = var(S.conflict.last());
            int j = 0;
            while (j < base.size() && var(base[j]) != v) j++;
            if (j == base.size()) break;  // a failed set names assumptions only
            run.transitionLit[i] = base[j];
            base[j] = base.last();
            base.pop();
        }
    }
}

// Appends to base i random clauses that hold together with the current facts,
// at most as many as the base lacks to reach `szDB`.
void addAgreeingClauses(SplitRun& run, int i, int szDB) {
    SplitSolver& S = run.S;
    vec<Lit> assums;
    if (!extractSatPart(run.selectors, assums, S, run.limitVar)) {
        printf("c Warning: base %d cannot hold with its switched-off clauses: no clause added to it\n", i + 1);
        return;
    }
    for (int j = 0; j < assums.size();) {
        if (S.value(assums[j]) != l_Undef) {
            assums[j] = assums.last();
            assums.pop();
        } else {
            j++;
        }
    }
    vec<Lit>& base = run.dataBaseSelector[i];
    int red = szDB - base.size();
    randomlyReduceVec(assums, red < 0 ? 0 : red);
    for (int j = 0; j < assums.size(); j++) base.push(assums[j]);
}

void completeBases(SplitRun& run, int pDb, int r) {
    SplitSolver& S = run.S;
    int n = run.dataBaseSelector.size();
    int szDB = truncatedSize(run.cnf.size() * (pDb / 100.0));
    int nbUnsat = r == 0 ? 0 : truncatedSize(n / (100.0 / r));
    printf("c The number of agent in contraction with the integrity constraint: %d\n", nbUnsat);

    for (int i = 0; i < nbUnsat; i++) {
        S.clearSolver(run.szCl);
        vec<Lit>& base = run.dataBaseSelector[i];
        for (int j = 0; j <= i; j++) base.push(run.transitionLit[j]);
        imposeUnassigned(S, base);
        addAgreeingClauses(run, i, szDB);
    }
    const vec<Lit>& ic = run.integritySeletor;
    for (int i = nbUnsat; i < n; i++) {
        S.clearSolver(run.szCl);
        imposeUnassigned(S, ic);
        imposeUnassigned(S, run.dataBaseSelector[i]);
        addAgreeingClauses(run, i, szDB);
        vec<Lit>& base = run.dataBaseSelector[i];
        while (ic.size() > 0 && base.size() < szDB) base.push(ic[draw(ic.size())]);
    }
}

void checkBases(SplitRun& run) {
    SplitSolver& S = run.S;
    S.clearSolver(run.szCl);
    for (int i = 0; i < run.integritySeletor.size(); i++) S.uncheckedEnqueue(run.integritySeletor[i]);
    printInfoDB(run.dataBaseSelector);
    for (int i = 0; i < run.dataBaseSelector.size(); i++) run.stateDataBase.push(S.solve(run.dataBaseSelector[i]));
    printf("c State of the different database w.r.t. the integrity constraint: ");
    for (int i = 0; i < run.stateDataBase.size(); i++) printf("%d ", run.stateDataBase[i] ? 1 : 0);
    printf("\n");
}

// Every base opens with "s 1": weight 1, so that the file reads back with
// each base intact.
void writeInstance(SplitRun& run, Writer& out) {
    out.putStr("p cnf ");
    out.putIntSpace(run.limitVar);
    out.putInt(run.dataBaseSelector.size());
    out.putChar('\n');
    for (int i = 0; i < run.integritySeletor.size(); i++) showVecLit(out, run.clauseOf(run.integritySeletor[i]));
    for (int i = 0; i < run.dataBaseSelector.size(); i++) {
        const vec<Lit>& base = run.dataBaseSelector[i];
        out.putStr("s 1\n");
        for (int j = 0; j < base.size(); j++) showVecLit(out, run.clauseOf(base[j]));
    }
    out.close();
}

}  // namespace

namespace Minisat {

void randomlyReduceVec(vec<Lit>& v, int sz) {
    while (v.size() > sz) {
        v[draw(v.size())] = v.last();
        v.pop();
    }
}

void printInfoDB(const vec<vec<Lit>>& dataBaseSelector) {
    int n = dataBaseSelector.size();
    int largest = 0, smallest = n > 0 ? dataBaseSelector[0].size() : 0;
    long sum = 0;
    for (int i = 0; i < n; i++) {
        int sz = dataBaseSelector[i].size();
        if (sz > largest) largest = sz;
        if (sz < smallest) smallest = sz;
        sum += sz;
    }
    printf("c Max size of the databases: %d\n", largest);
    printf("c Min size of the databases: %d\n", smallest);
    printf("c Avg size of the databases: %d\n", n > 0 ? (int)(sum / n) : 0);
}

void showVecLit(Writer& out, const vec<Lit>& v) {
    for (int i = 0; i < v.size(); i++) {
        if (sign(v[i])) out.putChar('-');
        out.putIntSpace(var(v[i]) + 1);
    }
    out.putStr("0\n");
}

}  // namespace Minisat

bool extractSatPart(const vec<Lit>& selectors, vec<Lit>& satPart, SplitSolver& S, int limitVar) {
    selectors.copyTo(satPart);
    vec<int> posInVec(selectors.size());
    for (int i = 0; i < posInVec.size(); i++) posInVec[i] = i;
    while (!S.solve(satPart)) {
        if (S.conflict.size() == 0) {
            satPart.clear();
            return false;
        }
        Var v = var(S.conflict[draw(S.conflict.size())]);
        int pos = posInVec[v - limitVar];
        Lit l = satPart.last();
        satPart.pop();
        if (var(l) != v) {
            satPart[pos] = l;
            posInVec[var(l) - limitVar] = pos;
        }
    }
    return true;
}

void splitFormula(const char* cnfName, const char* outputFile, int pMu, int pDb, int k, int r, unsigned seed) {
    SplitRun run;
    readFormula(run, cnfName);
    chooseIntegrityConstraint(run, pMu, seed);
    findBases(run, k);
    makeBasesSatisfiable(run);
    completeBases(run, pDb, r);
    checkBases(run);
    if (strcmp(outputFile, "/dev/stdout") == 0) {
        fflush(stdout);
        Writer out(1, outputFile);
        writeInstance(run, out);
    } else {
        WholeFile file(outputFile);
        Writer out(file.fd, outputFile);
        writeInstance(run, out);
        file.commit();
    }
    exit(static_cast<int>(ExitStatus::Success));
}
