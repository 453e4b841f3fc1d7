#include "utils/IntArena.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "utils/Fatal.h"

namespace Minisat {

static constexpr size_t hugePage = (size_t)2 << 20;
static constexpr size_t smallLimit = (size_t)1 << 20;  // arrays up to this share chunks
static constexpr size_t minBytes = 256;                // first size of an array
static constexpr size_t align = 64;                    // of the arrays within a chunk

[[noreturn]] static void outOfMemory(size_t bytes) {
    fatal(stderr, ExitStatus::BadInput, "c ERROR! Out of memory: the clause store needs %zu MB\n",
          (bytes + (1 << 20) - 1) >> 20);
}

// `bytes` (a multiple of hugePage) of memory aligned on hugePage, in huge
// pages: a larger reservation is trimmed to the aligned part.
static void* mapAligned(size_t bytes) {
    void* p = mmap(nullptr, bytes + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    uintptr_t start = (uintptr_t)p, aligned = (start + hugePage - 1) & ~(uintptr_t)(hugePage - 1);
    if (aligned > start) munmap(p, aligned - start);
    munmap((void*)(aligned + bytes), start + hugePage - aligned);  // the rest, never empty
    madvise((void*)aligned, bytes, MADV_HUGEPAGE);
    return (void*)aligned;
}

// The chunks of the small arrays.  A chunk starts with its header; an array
// finds its chunk by rounding its address down to the chunk size.
namespace {
struct Chunk {
    size_t used;  // bytes handed out, header included
    size_t live;  // arrays still in the chunk
};
Chunk* current = nullptr;  // where new small arrays go

Chunk* chunkOf(const void* p) { return (Chunk*)((uintptr_t)p & ~(uintptr_t)(hugePage - 1)); }

void* poolTake(size_t bytes) {
    if (current == nullptr || current->used + bytes > hugePage) {
        if (current != nullptr && current->live == 0) munmap(current, hugePage);
        current = (Chunk*)mapAligned(hugePage);
        if (current == nullptr) outOfMemory(bytes);
        current->used = align;
        current->live = 0;
    }
    void* p = (char*)current + current->used;
    current->used += bytes;
    current->live++;
    return p;
}

void poolGive(void* p) {
    Chunk* c = chunkOf(p);
    if (--c->live > 0) return;
    if (c == current)
        c->used = align;  // empty: start over
    else
        munmap(c, hugePage);
}

// Grows the array in place when it is the last one of the current chunk and
// the chunk has room.
bool poolExtend(void* p, size_t oldBytes, size_t newBytes) {
    Chunk* c = chunkOf(p);
    if (c != current || (char*)p + oldBytes != (char*)c + c->used || c->used - oldBytes + newBytes > hugePage)
        return false;
    c->used += newBytes - oldBytes;
    return true;
}
}  // namespace

void releaseArena(void* mem, size_t capBytes) {
    if (mem == nullptr) return;
    if (capBytes <= smallLimit)
        poolGive(mem);
    else
        munmap(mem, capBytes);
}

void growArena(void*& mem, size_t& capBytes, size_t usedBytes, size_t atLeastBytes) {
    // Twice the size, or exactly what is asked (a reservation) when more.
    size_t old = capBytes;
    size_t bytes = old < minBytes / 2 ? minBytes : 2 * old;
    if (bytes < atLeastBytes) bytes = (atLeastBytes + align - 1) & ~(align - 1);
    void* p;
    if (bytes <= smallLimit) {
        if (mem != nullptr && poolExtend(mem, old, bytes)) {
            p = mem;
        } else {
            p = poolTake(bytes);
            if (mem != nullptr) memcpy(p, mem, usedBytes);
            releaseArena(mem, old);
        }
    } else {
        bytes = (bytes + hugePage - 1) & ~(hugePage - 1);
        if (old > smallLimit) {
            p = mremap(mem, old, bytes, MREMAP_MAYMOVE);
            if (p == MAP_FAILED) outOfMemory(bytes);
            madvise(p, bytes, MADV_HUGEPAGE);
        } else {
            p = mapAligned(bytes);
            if (p == nullptr) outOfMemory(bytes);
            if (mem != nullptr) memcpy(p, mem, usedBytes);
            releaseArena(mem, old);
        }
    }
    mem = p;
    capBytes = bytes;
}

}  // namespace Minisat
