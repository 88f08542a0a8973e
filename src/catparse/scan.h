/* SPDX-License-Identifier: MIT */
/*
** Byte searches a block at a time, for the catalogue's parser and loader.
**
** Rules of the unit:
**  1. A search reads whole blocks: up to ZO_SCAN_STEP - 1 bytes past the
**     byte it stops at, so its caller keeps that many readable bytes
**     after the text (the loader's chunk and pieces have ZO_PIECE_SLACK).
**  2. Where no block search is built (ZO_BLOCK_SCAN 0), callers use the C
**     library's searches instead, with the same results.
**  3. Private to the library's sources: the catalogue tool and the public
**     headers never include it (it pulls in the SIMD intrinsics).
*/
#ifndef ZOLOCALE_SCAN_H
#define ZOLOCALE_SCAN_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

/*
** Byte searches a block of ZO_SCAN_STEP bytes at a time: with SSE2 on
** x86-64, with Advanced SIMD on AArch64, elsewhere in a 64-bit word where
** bytes are little-endian in a word.  A search reads whole blocks, up to
** ZO_SCAN_STEP - 1 bytes past the byte it stops at.  zo_hits_* give a mask
** of the block's bytes that match, 1 << ZO_SCAN_BITS bits a byte, the
** first byte lowest; its lowest set bit marks the first match exactly.
*/
#if defined(__SSE2__)
#include <emmintrin.h>
#define ZO_BLOCK_SCAN 1
#define ZO_SCAN_STEP 16
#define ZO_SCAN_BITS 0

static inline __m128i zo_block_at(const char *p)
{
    return _mm_loadu_si128((const __m128i *)p);
}

static inline uint64_t zo_hits_eq(const char *p, unsigned char c)
{
    __m128i eq = _mm_cmpeq_epi8(zo_block_at(p), _mm_set1_epi8((char)c));
    return (uint64_t)(unsigned)_mm_movemask_epi8(eq);
}

static inline uint64_t zo_hits_nul_or(const char *p, unsigned char a, unsigned char b)
{
    __m128i w = zo_block_at(p);
    __m128i eq = _mm_or_si128(_mm_cmpeq_epi8(w, _mm_setzero_si128()),
                              _mm_or_si128(_mm_cmpeq_epi8(w, _mm_set1_epi8((char)a)),
                                           _mm_cmpeq_epi8(w, _mm_set1_epi8((char)b))));
    return (uint64_t)(unsigned)_mm_movemask_epi8(eq);
}
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#define ZO_BLOCK_SCAN 1
#define ZO_SCAN_STEP 16
#define ZO_SCAN_BITS 2

/* 4 bits a byte from a mask of 0x00/0xff bytes. */
static inline uint64_t zo_narrow(uint8x16_t eq)
{
    uint8x8_t n = vshrn_n_u16(vreinterpretq_u16_u8(eq), 4);
    return vget_lane_u64(vreinterpret_u64_u8(n), 0);
}

static inline uint64_t zo_hits_eq(const char *p, unsigned char c)
{
    return zo_narrow(vceqq_u8(vld1q_u8((const uint8_t *)p), vdupq_n_u8(c)));
}

static inline uint64_t zo_hits_nul_or(const char *p, unsigned char a, unsigned char b)
{
    uint8x16_t w = vld1q_u8((const uint8_t *)p);
    uint8x16_t eq = vorrq_u8(vceqq_u8(w, vdupq_n_u8(0)),
                             vorrq_u8(vceqq_u8(w, vdupq_n_u8(a)), vceqq_u8(w, vdupq_n_u8(b))));
    return zo_narrow(eq);
}
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ZO_BLOCK_SCAN 1
#define ZO_SCAN_STEP 8
#define ZO_SCAN_BITS 3

static inline uint64_t zo_word_at(const char *p)
{
    uint64_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

/*
** The top bit of each byte of w that is zero.  Borrows can mark a byte
** above a zero byte too, never one below the first.
*/
static inline uint64_t zo_zero_bytes(uint64_t w)
{
    return (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
}

static inline uint64_t zo_hits_eq(const char *p, unsigned char c)
{
    return zo_zero_bytes(zo_word_at(p) ^ (0x0101010101010101ull * c));
}

static inline uint64_t zo_hits_nul_or(const char *p, unsigned char a, unsigned char b)
{
    uint64_t w = zo_word_at(p);
    return zo_zero_bytes(w) | zo_zero_bytes(w ^ (0x0101010101010101ull * a)) |
           zo_zero_bytes(w ^ (0x0101010101010101ull * b));
}
#else
#define ZO_BLOCK_SCAN 0
#endif

#if ZO_BLOCK_SCAN
/* Index of the first byte from s that is NUL, a or b (b may equal a). */
static inline size_t zo_first_of(const char *s, unsigned char a, unsigned char b)
{
    for (size_t i = 0;; i += ZO_SCAN_STEP) {
        uint64_t hit = zo_hits_nul_or(s + i, a, b);
        if (hit != 0)
            return i + ((size_t)__builtin_ctzll(hit) >> ZO_SCAN_BITS);
    }
}
#endif

#endif /* ZOLOCALE_SCAN_H */
