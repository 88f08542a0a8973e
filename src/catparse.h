/* SPDX-License-Identifier: MIT */
/*
** The catalogue line parser, shared by the loader and the catalogue tool.
** It is compiled into the library hidden and linked into the tool from the
** same source, so both always read a file the same way.
*/
#ifndef ZOLOCALE_CATPARSE_H
#define ZOLOCALE_CATPARSE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What one line (one read of at most 2046 bytes) turned out to be. */
enum ZoLineKind {
    ZO_LINE_ENTRY,          /* a usable key and value */
    ZO_LINE_COMMENT,        /* first byte '#' */
    ZO_LINE_BLANK,          /* nothing but white space */
    ZO_LINE_NO_SEPARATOR,   /* unquoted key without '=' */
    ZO_LINE_EMPTY_KEY,      /* '=' first, or two like quotes with nothing between */
    ZO_LINE_KEY_UNCLOSED,   /* quoted key without its closing quote */
    ZO_LINE_NO_SEPARATOR_AFTER_KEY, /* no '=' after a closed quoted key */
    ZO_LINE_VALUE_UNCLOSED  /* quoted value without its closing quote */
};

/* Where the key and value of an entry line stand in the line (not copied). */
typedef struct ZoLine {
    const char *key;
    size_t keylen;
    const char *value;
    size_t valuelen;
} ZoLine;

/* White space as the C locale classifies it, whatever locale is set. */
static inline int zo_is_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/* The two quote characters of keys and values. */
static inline int zo_is_quote(char c)
{
    return c == '"' || c == '\'';
}

/* Number of bytes one read of a catalogue line takes at most, and its limit. */
#define ZO_LINE_BUFFER 2048
#define ZO_LINE_LIMIT (ZO_LINE_BUFFER - 1)

/*
** Parse the NUL-terminated line; for ZO_LINE_ENTRY fill *out.  Pure: the
** line is only read.  Hidden: not part of the library's interface.
*/
__attribute__((visibility("hidden"))) enum ZoLineKind zo_parse_line(const char *line,
                                                                    ZoLine *out);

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

/* Readable bytes a line given to zo_parse_piece needs after its first NUL. */
#define ZO_PIECE_SLACK 16

/*
** zo_parse_line with the same result and the same *out, found in one pass
** over the usual line (an unquoted key and an unquoted value).  Whole
** blocks are read at a time: the ZO_PIECE_SLACK bytes after the line's
** first NUL must be readable.
*/
__attribute__((visibility("hidden"))) enum ZoLineKind zo_parse_piece(const char *line,
                                                                     ZoLine *out);

/*
** The usual line at the start of text, cut and parsed in one pass: a key
** that starts at its first byte and is not quoted, "=", a value that is
** not quoted, then a line feed or a carriage return and a line feed.
** Returns the line's length up to and including its line feed, with *out
** filled as zo_parse_line fills it for that line; or 0, *out untouched,
** when text does not start with such a line (or a NUL comes first).  Like
** zo_parse_piece it reads past the byte it stops at: ZO_PIECE_SLACK bytes
** after text's first NUL must be readable.
*/
__attribute__((visibility("hidden"))) size_t zo_parse_usual(const char *text, ZoLine *out);

#ifdef __cplusplus
}
#endif

#endif /* ZOLOCALE_CATPARSE_H */
