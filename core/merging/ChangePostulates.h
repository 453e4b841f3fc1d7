// The postulates of revision (R1-R6) and of update (U1-U8) of Katsuno and
// Mendelzon, tried on random small bases K and informations φ over N atoms,
// each changed by a change function: the program's own operator
// (InProcessChange) or, in the tests, a twin.  With ∘ a revision and ⋄ an
// update:
//   R1  K∘φ ⊨ φ
//   R2  if K ∧ φ is consistent: K∘φ ≡ K ∧ φ
//   R3  if φ is consistent: K∘φ is consistent
//   R4  K' ≡ K and φ' ≡ φ (written otherwise): K'∘φ' ≡ K∘φ
//   R5  (K∘φ) ∧ ψ ⊨ K∘(φ ∧ ψ)
//   R6  if (K∘φ) ∧ ψ is consistent: K∘(φ ∧ ψ) ⊨ (K∘φ) ∧ ψ
//   U1  K⋄φ ⊨ φ
//   U2  if K ⊨ φ: K⋄φ ≡ K
//   U3  if K and φ are consistent: K⋄φ is consistent
//   U4  K' ≡ K and φ' ≡ φ: K'⋄φ' ≡ K⋄φ
//   U5  (K⋄φ) ∧ ψ ⊨ K⋄(φ ∧ ψ)
//   U6  if K⋄φ1 ⊨ φ2 and K⋄φ2 ⊨ φ1: K⋄φ1 ≡ K⋄φ2
//   U7  if K is complete (one model): (K⋄φ1) ∧ (K⋄φ2) ⊨ K⋄(φ1 ∨ φ2)
//   U8  (K1 ∨ K2)⋄φ ≡ (K1⋄φ) ∨ (K2⋄φ)
// A round draws K (a complete base one time in four: U7's premise, and where
// Satoh's revision, then Winslett's update of one model, whose order of
// differences by inclusion is not total, breaks R6), φ, and a second base and
// information; ψ ranges over every set of φ's models (256 of them when φ
// has more than 8 models, from 4 atoms on), so that R5, R6 and U5 are
// tried on all the ψ that matter for the pair.
#ifndef vantrel_core_merging_ChangePostulates_h
#define vantrel_core_merging_ChangePostulates_h

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/encoding/BeliefChange.h"
#include "core/merging/InProcessMerge.h"

namespace Minisat {

// The models, over the N atoms, of K changed by φ (clause lists over the
// atoms 1..N).
using ChangeFunction = std::function<ModelSet(const SmallCnf& base, const SmallCnf& information)>;

// In a counterexample: a base changed by an information, with the changed
// base, or a formula alone (in `information`).
struct ChangePiece {
    std::string label;
    bool pair = true;
    SmallCnf base, information;
    ModelSet changed = 0;
    // Drawn as clauses that matter (R4, U4): printed as they are; otherwise
    // printed as short formulas of their models.
    bool asWritten = false;
};

struct ChangeVerdict {
    const char* name = "";
    bool hasPremise = false;
    int premiseMet = 0;  // rounds on which the premise held for some draw
    bool failed = false;
    size_t size = 0;  // of the counterexample: clauses plus literals
    std::vector<ChangePiece> pieces;
    std::string why;
};

// A piece's text as the checker prints it: a pair as a profile of the
// profile format over the atoms a, b, ... (φ the constraint, K the one
// source "K"), a formula alone as its lines; drawn as clauses (asWritten)
// as they are written, else as short formulas of their models.
std::string changePieceText(const ChangePiece& piece, int N);

// The verdicts of `count` rounds from `seed`, in the order R1..R6 (revision)
// or U1..U8 (update).  `stop`, when given, is asked before each round: true
// ends the rounds there.
std::vector<ChangeVerdict> changePostulateVerdicts(ChangeKind kind, const ChangeFunction& change, int N, int count,
                                                   unsigned seed, const std::function<bool()>& stop = nullptr);

// The program's own operator, with weights 1 on the N atoms: changeBase, or
// for dalal (revision as one-source merging) the merging of K under the
// constraint φ with -d hamming -a sum in the process.  Results are
// remembered by the clauses' text.
class InProcessChange {
   public:
    InProcessChange(const ChangeOperator& op, int N);
    ~InProcessChange();
    InProcessChange(const InProcessChange&) = delete;
    InProcessChange& operator=(const InProcessChange&) = delete;

    ModelSet change(const SmallCnf& base, const SmallCnf& information);
    // Changes computed so far (not counting those remembered).
    long runs() const { return nbRuns; }

   private:
    ModelSet run(const SmallCnf& base, const SmallCnf& information);

    const ChangeOperator& op;
    int N;
    std::unique_ptr<InProcessMerge> merger;  // dalal only
    std::map<std::string, ModelSet> cache;
    long nbRuns = 0;
};

}  // namespace Minisat

#endif
