// Large buffers (whole texts, dictionaries, tables) are filled once, front to back. On this kind
// of use small pages cost one fault per 4 KiB, and faults are dear (about 12 us each on a
// virtual machine, against 0.25 us per 4 KiB in huge pages); ask the kernel for huge pages.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelvaro {

// A hint only: does nothing where the system does not support it. Call before touching the memory.
void ConseillerGrandesPages(const void* debut, std::size_t octets) noexcept;

// Blocks from `SeuilGrandesPages` bytes on are mapped on their own, aligned on 2 MiB and
// advised for huge pages; smaller ones come from operator new.
inline constexpr std::size_t SeuilGrandesPages = std::size_t{256} << 10;
void* AllouerGrandesPages(std::size_t octets);  // throws std::bad_alloc
void LibererGrandesPages(void* p, std::size_t octets) noexcept;

// One block of memory, from AllouerGrandesPages, freed with its owner.
class BlocGrandesPages {
public:
    BlocGrandesPages() = default;
    explicit BlocGrandesPages(std::size_t octets) : p_(octets ? AllouerGrandesPages(octets) : nullptr), n_(octets) {}
    ~BlocGrandesPages() { LibererGrandesPages(p_, n_); }
    BlocGrandesPages(BlocGrandesPages&& b) noexcept : p_(b.p_), n_(b.n_) {
        b.p_ = nullptr;
        b.n_ = 0;
    }
    BlocGrandesPages& operator=(BlocGrandesPages&& b) noexcept {
        if (this != &b) {
            LibererGrandesPages(p_, n_);
            p_ = b.p_;
            n_ = b.n_;
            b.p_ = nullptr;
            b.n_ = 0;
        }
        return *this;
    }
    void* data() const { return p_; }
    std::size_t taille() const { return n_; }

private:
    void* p_ = nullptr;
    std::size_t n_ = 0;
};

// Allocator for the vectors that hold a whole dictionary or table.
template <class T>
struct AllocateurGrandesPages {
    using value_type = T;
    AllocateurGrandesPages() = default;
    template <class U>
    AllocateurGrandesPages(const AllocateurGrandesPages<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllouerGrandesPages(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { LibererGrandesPages(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const AllocateurGrandesPages<U>&) const noexcept {
        return true;
    }
};

template <class T>
using VecteurGrandesPages = std::vector<T, AllocateurGrandesPages<T>>;

// For vectors of plain records whose every element is written before it is read: resize()
// leaves the new elements unset instead of clearing them first (a large table then costs one
// pass over its memory, not two, and the threads that fill it touch its pages themselves).
// From `SeuilSansMiseAZero` bytes on they are in huge pages, as AllocateurGrandesPages's: lower,
// a block that takes a 2 MiB page for a few hundred KiB costs more to clear than its faults.
inline constexpr std::size_t SeuilSansMiseAZero = std::size_t{4} << 20;
template <class T>
struct AllocateurSansMiseAZero : std::allocator<T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    template <class U>
    struct rebind {
        using other = AllocateurSansMiseAZero<U>;
    };
    AllocateurSansMiseAZero() = default;
    template <class U>
    AllocateurSansMiseAZero(const AllocateurSansMiseAZero<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > SeuilSansMiseAZero / sizeof(T)) return static_cast<T*>(AllouerGrandesPages(n * sizeof(T)));
        return std::allocator<T>::allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n > SeuilSansMiseAZero / sizeof(T))
            LibererGrandesPages(p, n * sizeof(T));
        else
            std::allocator<T>::deallocate(p, n);
    }
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

template <class T>
using VecteurSansMiseAZero = std::vector<T, AllocateurSansMiseAZero<T>>;

}  // namespace pelvaro
