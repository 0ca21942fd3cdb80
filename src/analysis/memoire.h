// Large buffers (whole texts, millions of occurrences) are filled once, front to back. On this
// kind of use small pages cost one fault per 4 KiB; ask the kernel for huge pages instead.
#pragma once

#include <cstddef>

namespace pelvaro {

// A hint only: does nothing where the system does not support it. Call before touching the memory.
void ConseillerGrandesPages(const void* debut, std::size_t octets) noexcept;

}  // namespace pelvaro
