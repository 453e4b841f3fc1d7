// The clause store.  Clauses live in one contiguous array of ints: each clause
// is its length followed by its literals, so a clause costs one int more than
// its literals and appending never allocates per clause.  The store is
// append-only: clauses keep the order in which they were appended, which is
// the order of every file written from it.
#ifndef vantrel_utils_ClauseSet_h
#define vantrel_utils_ClauseSet_h

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "utils/IntArena.h"

namespace Minisat {

class ClauseSet {
   public:
    // A view of one stored clause.
    class Clause {
       public:
        Clause(const int* b, int n) : lits(b), count(n) {}
        const int* begin() const { return lits; }
        const int* end() const { return lits + count; }
        int size() const { return count; }
        int operator[](int i) const { return lits[i]; }

       private:
        const int* lits;
        int count;
    };

    class const_iterator {
       public:
        explicit const_iterator(const int* p) : at(p) {}
        Clause operator*() const { return Clause(at + 1, *at); }
        const_iterator& operator++() {
            at += 1 + *at;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return at != o.at; }
        bool operator==(const const_iterator& o) const { return at == o.at; }

       private:
        const int* at;
    };

    ClauseSet() = default;
    ClauseSet(const ClauseSet&) = delete;  // large: never copied by accident
    ClauseSet& operator=(const ClauseSet&) = delete;
    ClauseSet(ClauseSet&&) = default;
    ClauseSet& operator=(ClauseSet&&) = default;

    // Appends one clause: `selector` first unless it is 0, then `lits`.
    void add(int selector, const int* lits, size_t n) {
        size_t len = n + (selector != 0);
        data.reserve(data.size() + len + 1);
        data.push_back((int)len);
        if (selector != 0) data.push_back(selector);
        data.append(lits, n);
        ++nbClauses;
    }
    void add(int selector, std::initializer_list<int> lits) { add(selector, lits.begin(), lits.size()); }
    void add(int selector, const std::vector<int>& lits) { add(selector, lits.data(), lits.size()); }

    // Incremental form for clauses built literal by literal.
    void open() {
        openAt = data.size();
        data.push_back(0);
    }
    void push(int lit) { data.push_back(lit); }
    void close() {
        data[openAt] = (int)(data.size() - openAt - 1);
        ++nbClauses;
    }

    size_t size() const { return nbClauses; }
    bool empty() const { return nbClauses == 0; }
    size_t nbLiterals() const { return data.size() - nbClauses; }
    size_t bytes() const { return data.capacity() * sizeof(int); }
    void reserve(size_t clauses, size_t lits) { data.reserve(data.size() + clauses + lits); }

    const_iterator begin() const { return const_iterator(data.data()); }
    const_iterator end() const { return const_iterator(data.data() + data.size()); }
    // The present end of the store; iterating from a mark visits the clauses
    // appended after it was taken.
    size_t mark() const { return data.size(); }
    const_iterator from(size_t mark) const { return const_iterator(data.data() + mark); }

   private:
    IntArena data;
    size_t nbClauses = 0;
    size_t openAt = 0;
};

}  // namespace Minisat

#endif
