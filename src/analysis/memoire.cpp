/*
 * Advises huge pages for the 2 MiB pages lying wholly inside a buffer.
 */
#include "analysis/memoire.h"

#include <sys/mman.h>

#include <cstdint>

namespace pelvaro {

void ConseillerGrandesPages(const void* debut, std::size_t octets) noexcept {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kPage = std::uintptr_t{1} << 21;
    if (octets < 2 * kPage) return;
    const auto a = reinterpret_cast<std::uintptr_t>(debut);
    // Rounding the start up and the end down keeps only whole pages: a 4 MiB buffer from 1 MiB
    // advises 2 to 4 MiB.
    const std::uintptr_t premier = (a + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t fin = (a + octets) & ~(kPage - 1);
    if (fin > premier) ::madvise(reinterpret_cast<void*>(premier), fin - premier, MADV_HUGEPAGE);
#else
    (void)debut;
    (void)octets;
#endif
}

}  // namespace pelvaro
