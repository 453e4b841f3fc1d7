#include "utils/IntArena.h"

#include <sys/mman.h>

#include <new>

#include "utils/Fatal.h"

namespace Minisat {

static constexpr size_t minBytes = (size_t)4 << 10;  // one page: instances may hold many tiny sources
static constexpr size_t hugeFrom = (size_t)4 << 20;  // worth huge pages from here on

IntArena::~IntArena() {
    if (mem != nullptr) munmap(mem, cap * sizeof(int));
}

IntArena& IntArena::operator=(IntArena&& o) noexcept {
    if (this != &o) {
        if (mem != nullptr) munmap(mem, cap * sizeof(int));
        mem = o.mem, count = o.count, cap = o.cap;
        o.mem = nullptr, o.count = o.cap = 0;
    }
    return *this;
}

void IntArena::grow(size_t atLeast) {
    size_t bytes = cap * sizeof(int) < minBytes ? minBytes : cap * sizeof(int);
    while (bytes < atLeast * sizeof(int)) bytes *= 2;
    void* p;
    if (mem == nullptr)
        p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    else
        p = mremap(mem, cap * sizeof(int), bytes, MREMAP_MAYMOVE);
    if (p == MAP_FAILED)
        fatal(stderr, 3, "c ERROR! Out of memory: the clause store needs %zu MB\n", (bytes + (1 << 20) - 1) >> 20);
    if (bytes >= hugeFrom) madvise(p, bytes, MADV_HUGEPAGE);
    mem = static_cast<int*>(p);
    cap = bytes / sizeof(int);
}

}  // namespace Minisat
