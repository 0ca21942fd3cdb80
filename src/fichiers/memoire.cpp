#include "fichiers/memoire.h"

#include <sys/mman.h>

#include <cstdint>

namespace pelvaro {
namespace {

constexpr std::uintptr_t kPage = std::uintptr_t{1} << 21;

std::size_t arrondi(std::size_t octets) { return (octets + kPage - 1) & ~(kPage - 1); }

}  // namespace

void ConseillerGrandesPages(const void* debut, std::size_t octets) noexcept {
#ifdef MADV_HUGEPAGE
    if (octets < kPage) return;  // no whole huge page inside: nothing to ask
    const auto a = reinterpret_cast<std::uintptr_t>(debut);
    const std::uintptr_t premier = (a + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t fin = (a + octets) & ~(kPage - 1);
    if (fin > premier) ::madvise(reinterpret_cast<void*>(premier), fin - premier, MADV_HUGEPAGE);
#else
    (void)debut;
    (void)octets;
#endif
}

void* AllouerGrandesPages(std::size_t octets) {
#ifdef __EMSCRIPTEN__
    // WebAssembly has no pages to advise, and its mmap cannot give back part of a mapping (the
    // trimmed ends would leak): plain allocation there.
    return ::operator new(octets);
#endif
    if (octets < SeuilGrandesPages) return ::operator new(octets);
    // Map one page more than needed and trim, so that the block starts on a 2 MiB boundary
    // and every huge page it touches lies inside it.
    const std::size_t taille = arrondi(octets);
    void* p = ::mmap(nullptr, taille + kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t debut = (a + kPage - 1) & ~(kPage - 1);
    if (debut > a) ::munmap(p, debut - a);
    if (a + kPage > debut) ::munmap(reinterpret_cast<void*>(debut + taille), a + kPage - debut);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(debut), taille, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(debut);
}

void LibererGrandesPages(void* p, std::size_t octets) noexcept {
    if (p == nullptr) return;
#ifdef __EMSCRIPTEN__
    ::operator delete(p);
    return;
#endif
    if (octets < SeuilGrandesPages) {
        ::operator delete(p);
        return;
    }
    ::munmap(p, arrondi(octets));
}

}  // namespace pelvaro
