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

// Never reached (every frame is refused above), but named by the streaming unpacker.
struct ZSTD_DCtx;
struct ZSTD_inBuffer {
    const void* src;
    std::size_t size, pos;
};
struct ZSTD_outBuffer {
    void* dst;
    std::size_t size, pos;
};
inline ZSTD_DCtx* ZSTD_createDCtx() { return nullptr; }
inline std::size_t ZSTD_freeDCtx(ZSTD_DCtx*) { return 0; }
inline std::size_t ZSTD_decompressStream(ZSTD_DCtx*, ZSTD_outBuffer*, ZSTD_inBuffer*) { return std::size_t(-1); }
