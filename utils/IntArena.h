// A growable array of ints for very large clause stores.  Memory comes from
// mmap and grows with mremap, which moves page mappings instead of copying
// the data, so growth never holds two copies; transparent huge pages are
// requested for it, which cuts the page faults of filling it.
#ifndef vantrel_utils_IntArena_h
#define vantrel_utils_IntArena_h

#include <cstddef>

namespace Minisat {

class IntArena {
   public:
    IntArena() = default;
    ~IntArena();
    IntArena(const IntArena&) = delete;
    IntArena& operator=(const IntArena&) = delete;
    IntArena(IntArena&& o) noexcept : mem(o.mem), count(o.count), cap(o.cap) { o.mem = nullptr, o.count = o.cap = 0; }
    IntArena& operator=(IntArena&& o) noexcept;

    void push_back(int v) {
        if (count == cap) grow(count + 1);
        mem[count++] = v;
    }
    void append(const int* b, size_t n) {
        if (count + n > cap) grow(count + n);
        for (size_t i = 0; i < n; ++i) mem[count + i] = b[i];
        count += n;
    }
    void reserve(size_t n) {
        if (n > cap) grow(n);
    }
    int& operator[](size_t i) { return mem[i]; }
    const int* data() const { return mem; }
    size_t size() const { return count; }
    size_t capacity() const { return cap; }

   private:
    void grow(size_t atLeast);

    int* mem = nullptr;
    size_t count = 0;
    size_t cap = 0;
};

}  // namespace Minisat

#endif
