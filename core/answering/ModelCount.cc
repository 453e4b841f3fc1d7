// The count is a sum of powers of two, kept in 32-bit limbs and written in
// decimal at the end.  The search keeps its decisions on an explicit stack
// (no recursion: A may be large), and at each node scans the clauses: one
// with every literal false closes the branch, the first one not yet
// satisfied gives the next decision (its first free literal, true first),
// none left adds 2^free.
#include "core/answering/ModelCount.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Minisat {

namespace {

class BigCount {
   public:
    void addPowerOfTwo(int k) {
        size_t limb = (size_t)k / 32;
        if (limbs.size() <= limb) limbs.resize(limb + 1, 0);
        uint64_t carry = uint64_t(1) << (k % 32);
        for (size_t i = limb; carry != 0; ++i) {
            if (i == limbs.size()) limbs.push_back(0);
            const uint64_t sum = limbs[i] + carry;
            limbs[i] = (uint32_t)sum;
            carry = sum >> 32;
        }
    }

    std::string decimal() const {
        std::vector<uint32_t> rest = limbs;
        std::string digits;
        while (!rest.empty()) {
            uint64_t remainder = 0;
            for (size_t i = rest.size(); i-- > 0;) {
                const uint64_t cur = (remainder << 32) | rest[i];
                rest[i] = (uint32_t)(cur / 10);
                remainder = cur % 10;
            }
            digits.insert(digits.begin(), (char)('0' + remainder));
            while (!rest.empty() && rest.back() == 0) rest.pop_back();
        }
        return digits.empty() ? "0" : digits;
    }

   private:
    std::vector<uint32_t> limbs;  // least significant first
};

}  // namespace

std::string countModels(const ClauseSet& clauses, int atoms, long long budget) {
    for (ClauseSet::Clause c : clauses)
        for (int l : c)
            if (std::abs(l) > atoms) return "";
    std::vector<int8_t> value((size_t)atoms + 1, 0);  // [v]: 1 true, -1 false, 0 free
    struct Decision {
        int var;
        bool second;  // the other value is being tried
    };
    std::vector<Decision> decisions;
    BigCount count;
    long long visited = 0;
    for (;;) {
        bool conflict = false;
        int branch = 0;
        for (ClauseSet::Clause c : clauses) {
            bool satisfied = false;
            int free = 0;
            for (int l : c) {
                const int8_t v = value[(size_t)std::abs(l)];
                if (v == 0 && free == 0) free = l;
                if (v != 0 && (v > 0) == (l > 0)) satisfied = true;
            }
            visited += c.size() + 1;
            if (satisfied) continue;
            if (free == 0) {
                conflict = true;
                break;
            }
            if (branch == 0) branch = free;
        }
        if (visited > budget) return "";
        if (!conflict && branch != 0) {
            value[(size_t)std::abs(branch)] = branch > 0 ? 1 : -1;
            decisions.push_back({std::abs(branch), false});
            continue;
        }
        if (!conflict) count.addPowerOfTwo(atoms - (int)decisions.size());
        while (!decisions.empty() && decisions.back().second) {
            value[(size_t)decisions.back().var] = 0;
            decisions.pop_back();
        }
        if (decisions.empty()) return count.decimal();
        Decision& d = decisions.back();
        value[(size_t)d.var] = (int8_t)-value[(size_t)d.var];
        d.second = true;
    }
}

}  // namespace Minisat
