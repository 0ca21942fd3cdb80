// The browser build has no zstd: the site ships the lexicon and the guesser's rules unpacked,
// and a packed file is refused as damaged, in French, as any file the core cannot read.
#pragma once

#include <cstddef>

#define ZSTD_CONTENTSIZE_UNKNOWN (0ULL - 1)
#define ZSTD_CONTENTSIZE_ERROR (0ULL - 2)

inline unsigned long long ZSTD_getFrameContentSize(const void*, std::size_t) { return ZSTD_CONTENTSIZE_ERROR; }
inline std::size_t ZSTD_decompress(void*, std::size_t, const void*, std::size_t) { return std::size_t(-1); }
inline std::size_t ZSTD_compressBound(std::size_t taille) { return taille; }
inline std::size_t ZSTD_compress(void*, std::size_t, const void*, std::size_t, int) { return std::size_t(-1); }
inline unsigned ZSTD_isError(std::size_t code) { return code == std::size_t(-1); }
