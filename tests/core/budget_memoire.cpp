// Preloaded into pelvaro-liste by its tests: memory runs out once the program has asked for
// more than PELVARO_BUDGET_MEMOIRE bytes in all (malloc and its kin, and anonymous mappings
// made directly), so that each phase's handling of a failed allocation can be reached. As in
// a real shortage, only large requests fail: the small ones of an error message still succeed.
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {

std::atomic<size_t> gDemande{0};

size_t budget() {
    static const size_t b = [] {
        const char* v = getenv("PELVARO_BUDGET_MEMOIRE");
        return v ? static_cast<size_t>(strtoull(v, nullptr, 10)) : static_cast<size_t>(-1);
    }();
    return b;
}

bool accorder(size_t octets) {
    if (gDemande.fetch_add(octets) + octets <= budget() || octets < 65536) return true;
    gDemande.fetch_sub(octets);
    errno = ENOMEM;
    return false;
}

}  // namespace

extern "C" {

void* malloc(size_t n) { return accorder(n) ? __libc_malloc(n) : nullptr; }
void* calloc(size_t n, size_t taille) { return accorder(n * taille) ? __libc_calloc(n, taille) : nullptr; }
void* realloc(void* p, size_t n) { return accorder(n) ? __libc_realloc(p, n) : nullptr; }
void* aligned_alloc(size_t alignement, size_t n) { return accorder(n) ? __libc_memalign(alignement, n) : nullptr; }
int posix_memalign(void** p, size_t alignement, size_t n) {
    if (!accorder(n)) return ENOMEM;
    *p = __libc_memalign(alignement, n);
    return *p ? 0 : ENOMEM;
}
void* mmap(void* adresse, size_t n, int protection, int options, int fd, off_t decalage) {
    if ((options & MAP_ANONYMOUS) && !accorder(n)) return MAP_FAILED;
    return reinterpret_cast<void*>(::syscall(SYS_mmap, adresse, n, protection, options, fd, decalage));
}

}  // extern "C"
