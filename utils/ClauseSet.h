// The clause store.  The literals of all clauses follow each other in one
// array of ints, and the lengths in a second array of bytes: one byte per
// clause (255 and four more bytes for a clause of 255 literals or more), so
// a clause of 3 literals takes 13 bytes, and appending never allocates per
// clause.  The store is append-only: clauses keep the order in which they
// were appended, which is the order of every file written from it.
#ifndef vantrel_utils_ClauseSet_h
#define vantrel_utils_ClauseSet_h

#include <cstddef>
#include <cstdint>
#include <cstring>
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
        const_iterator(const int* l, const uint8_t* n) : lit(l), len(n) {}
        Clause operator*() const { return Clause(lit, length()); }
        const_iterator& operator++() {
            lit += length();
            len += *len < longLength ? 1 : 5;
            return *this;
        }
        // Every clause has its own length bytes (an empty one too).
        bool operator!=(const const_iterator& o) const { return len != o.len; }
        bool operator==(const const_iterator& o) const { return len == o.len; }

       private:
        int length() const {
            if (*len < longLength) return *len;
            uint32_t n;
            memcpy(&n, len + 1, 4);
            return (int)n;
        }
        const int* lit;
        const uint8_t* len;
    };

    // A position in the store: iterating from it visits the clauses
    // appended after it was taken.
    struct Mark {
        size_t lits = 0;
        size_t lengths = 0;
    };

    ClauseSet() = default;
    ClauseSet(const ClauseSet&) = delete;  // large: never copied by accident
    ClauseSet& operator=(const ClauseSet&) = delete;
    ClauseSet(ClauseSet&&) = default;
    ClauseSet& operator=(ClauseSet&&) = default;

    // Appends one clause: `selector` first unless it is 0, then `lits`.
    void add(int selector, const int* lits, size_t n) {
        if (selector != 0) data.push_back(selector);
        data.append(lits, n);
        putLength(n + (selector != 0));
    }
    void add(int selector, std::initializer_list<int> lits) { add(selector, lits.begin(), lits.size()); }
    void add(int selector, const std::vector<int>& lits) { add(selector, lits.data(), lits.size()); }

    // Incremental form for clauses built literal by literal.
    void open() { openAt = data.size(); }
    void push(int lit) { data.push_back(lit); }
    void close() { putLength(data.size() - openAt); }

    size_t size() const { return nbClauses; }
    bool empty() const { return nbClauses == 0; }
    size_t nbLiterals() const { return data.size(); }
    size_t bytes() const { return data.capacity() * sizeof(int) + lengths.capacity(); }
    // Room for `clauses` more clauses (of fewer than 255 literals) of
    // `lits` literals in all.
    void reserve(size_t clauses, size_t lits) {
        data.reserve(data.size() + lits);
        lengths.reserve(lengths.size() + clauses);
    }

    const_iterator begin() const { return const_iterator(data.data(), lengths.data()); }
    const_iterator end() const { return const_iterator(data.data() + data.size(), lengths.data() + lengths.size()); }
    Mark mark() const { return Mark{data.size(), lengths.size()}; }
    const_iterator from(Mark m) const { return const_iterator(data.data() + m.lits, lengths.data() + m.lengths); }

   private:
    static constexpr uint8_t longLength = 255;

    void putLength(size_t n) {
        if (n < longLength) {
            lengths.push_back((uint8_t)n);
        } else {
            uint8_t bytes[5] = {longLength};
            uint32_t n32 = (uint32_t)n;
            memcpy(bytes + 1, &n32, 4);
            lengths.append(bytes, 5);
        }
        ++nbClauses;
    }

    IntArena data;      // the literals
    ByteArena lengths;  // the length of every clause
    size_t nbClauses = 0;
    size_t openAt = 0;
};

}  // namespace Minisat

#endif
