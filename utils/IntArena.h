// A growable array of ints for very large clause stores.  Memory comes from
// mmap in transparent huge pages (2 MiB): on the virtual machines this runs
// on, first touching memory page by page costs more than filling it, and a
// huge page is touched once for 512 small ones.
//
// Small arrays (up to 1 MiB, the many small stores: one per source, per
// test) share 2 MiB chunks, handed out one after the other; the last array
// of a chunk grows in place, and a chunk is unmapped when its last array
// goes.  Larger arrays have a mapping of their own, aligned on 2 MiB, which
// grows with mremap: page mappings move, the data is never copied, and
// growth never holds two copies.  Single-threaded, like the program.
#ifndef vantrel_utils_IntArena_h
#define vantrel_utils_IntArena_h

#include <cstddef>
#include <cstdint>

namespace Minisat {

// The memory of the arrays: `mem` (null at first) holds `capBytes` bytes of
// which the first `usedBytes` are kept; afterwards it holds at least
// `atLeastBytes`.  Ends the process when memory is refused (status 3).
void growArena(void*& mem, size_t& capBytes, size_t usedBytes, size_t atLeastBytes);
void releaseArena(void* mem, size_t capBytes);

// An array of plain values (ints, bytes) in that memory.
template <class T>
class PodArena {
   public:
    PodArena() = default;
    ~PodArena() { releaseArena(mem, cap * sizeof(T)); }
    PodArena(const PodArena&) = delete;
    PodArena& operator=(const PodArena&) = delete;
    PodArena(PodArena&& o) noexcept : mem(o.mem), count(o.count), cap(o.cap) { o.mem = nullptr, o.count = o.cap = 0; }
    PodArena& operator=(PodArena&& o) noexcept {
        if (this != &o) {
            releaseArena(mem, cap * sizeof(T));
            mem = o.mem, count = o.count, cap = o.cap;
            o.mem = nullptr, o.count = o.cap = 0;
        }
        return *this;
    }

    void push_back(T v) {
        if (count == cap) grow(count + 1);
        mem[count++] = v;
    }
    void append(const T* b, size_t n) {
        if (count + n > cap) grow(count + n);
        for (size_t i = 0; i < n; ++i) mem[count + i] = b[i];
        count += n;
    }
    void reserve(size_t n) {
        if (n > cap) grow(n);
    }
    T& operator[](size_t i) { return mem[i]; }
    const T* data() const { return mem; }
    size_t size() const { return count; }
    size_t capacity() const { return cap; }

   private:
    void grow(size_t atLeast) {
        void* m = mem;
        size_t bytes = cap * sizeof(T);
        growArena(m, bytes, count * sizeof(T), atLeast * sizeof(T));
        mem = static_cast<T*>(m);
        cap = bytes / sizeof(T);
    }

    T* mem = nullptr;
    size_t count = 0;
    size_t cap = 0;
};

using IntArena = PodArena<int>;
using ByteArena = PodArena<uint8_t>;

}  // namespace Minisat

#endif
