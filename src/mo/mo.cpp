// SPDX-License-Identifier: MIT
/*
** The .mo reader: two passes over a file in memory.  The first checks
** every table and string against the buffer and adds up the bytes the
** strings take; the second hands the entries over, expanding the
** system-dependent strings and converting translations into a scratch
** arena of the read's own.
**
** The layout, in 32-bit words at byte offsets (revision 1 only below 28):
**    0 magic   4 revision   8 N   12 keys table   16 values table
**   20 hash table size   24 hash table offset   (the hash table is not read)
**   28 M segments   32 segments table   36 S strings   40 S keys table
**   44 S values table
** A keys or values table holds N (length, offset) pairs; a string is the
** length's bytes at the offset, then a NUL.  A segment is (length, offset)
** of its NUL-terminated name (the length counts the NUL).  A
** system-dependent string is the offset of its static bytes, then pairs
** (static length, segment number) up to one whose segment number is
** 0xffffffff: the string is each pair's static bytes, in turn, then the
** expansion of its segment.  The static bytes lie one after another, and
** the last of them is the string's NUL.
*/
#include <iconv.h>
#include <errno.h>
#include <string.h>
#include <strings.h>

#include "mo/pri.h"
#include "mo/mo.h"
#include "zolocale/heap.h"

namespace {

const uint32_t SEGMENTS_END = 0xffffffffu;

/* The file, and how to read its words. */
struct File {
    const unsigned char *p;
    size_t size;
    bool swap;
};

/* The word at byte at, which the caller has checked lies in the file. */
uint32_t word(const File *f, size_t at)
{
    uint32_t w;
    memcpy(&w, f->p + at, sizeof w);
    return f->swap ? __builtin_bswap32(w) : w;
}

/* Whether n bytes at off lie in the file (no sum is formed: no overflow). */
bool fits(const File *f, size_t off, size_t n)
{
    return off <= f->size && n <= f->size - off;
}

/* Whether a table of count records of width bytes at off lies in the file. */
bool table_fits(const File *f, size_t off, size_t count, size_t width)
{
    return off <= f->size && count <= (f->size - off) / width;
}

/*
** The 'I' flag of a numeric directive (the locale's own digits) is the C
** library's own; elsewhere the segment expands to nothing, the flag is
** dropped and the directive keeps working.
*/
#if defined(__GLIBC__) && !defined(__UCLIBC__)
const char flag_I[] = "I";
#else
const char flag_I[] = "";
#endif

/* The longest text a segment is written as: "<PRIdLEAST64>". */
const size_t SEGMENT_MAX = 16;

/*
** The text of the segment named by the n bytes at name (no NUL among
** them), as flags ask: its expansion, or its PO spelling "<name>"; its
** length in *len.  Null for a name the C library does not expand.
*/
const char *segment_text(const char *name, size_t n, unsigned flags, char *po, size_t *len)
{
    if (n == 1 && name[0] == 'I') {
        *len = strlen(flag_I);
        return flag_I;
    }
    const char *e = zo_pri_expansion(name, n, len);
    if (e == nullptr || (flags & ZO_MO_PO_FORM) == 0)
        return e;
    po[0] = '<';
    memcpy(po + 1, name, n);
    po[n + 1] = '>';
    *len = n + 2;
    return po;
}

/* What the first pass learns, for the second. */
struct Plan {
    uint32_t revision;
    uint32_t n;           /* static entries */
    size_t keys, values;  /* their tables */
    uint32_t segments;    /* system-dependent segments, and their table */
    size_t segtab;
    uint32_t sysdeps;     /* system-dependent entries, and their two tables */
    size_t syskeys, sysvalues;
    const char *header;   /* the translation of "", or null */
    size_t header_len;
};

/*
** The static string of table entry i at tab: checked (in the file, its NUL
** in place), its bytes added to *used.  False for a string out of the
** file, without its NUL, or pushing *used past the file's size: strings
** must not share bytes, so that the entries cannot outgrow the file.
*/
bool check_string(const File *f, size_t tab, uint32_t i, size_t *used)
{
    size_t at = tab + size_t{i} * 8;
    size_t len = word(f, at), off = word(f, at + 4);
    if (!(off < f->size && len < f->size - off) || f->p[off + len] != '\0')
        return false;
    if (len + 1 > f->size - *used)
        return false;
    *used += len + 1;
    return true;
}

/*
** The name of segment s: its bytes up to its first NUL (its length ends
** with one), in *name and *n; a name of SEGMENT_MAX bytes or more, which
** nothing expands, is cut there, so that no name is ever read further
** (one long name may be named by every segment).  False when it is out
** of the file or lacks that NUL.
*/
bool segment_name(const File *f, const Plan *pl, uint32_t s, const char **name, size_t *n)
{
    size_t at = pl->segtab + size_t{s} * 8;
    size_t len = word(f, at), off = word(f, at + 4);
    if (len == 0 || !fits(f, off, len) || f->p[off + len - 1] != '\0')
        return false;
    *name = reinterpret_cast<const char *>(f->p + off);
    *n = strnlen(*name, len < SEGMENT_MAX ? len : SEGMENT_MAX);
    return true;
}

/*
** Check the system-dependent string whose descriptor lies at desc, adding
** the bytes it takes (the descriptor and its static bytes) to *used.
** False for anything out of the file, a segment number out of the table,
** static bytes that do not end with a NUL, or more bytes than the file's.
*/
bool check_sysdep(const File *f, const Plan *pl, size_t desc, size_t *used)
{
    if (!fits(f, desc, 4))
        return false;
    size_t off = word(f, desc), total = 0, at = desc + 4;
    uint32_t seg = 0, len = 0;
    do {
        if (!fits(f, at, 8))
            return false;
        len = word(f, at);
        seg = word(f, at + 4);
        if (seg != SEGMENTS_END && seg >= pl->segments)
            return false;
        if (off > f->size || len > f->size - off - total)
            return false;
        total += len;
        at += 8;
    } while (seg != SEGMENTS_END);
    if (len == 0 || f->p[off + total - 1] != '\0')
        return false;
    size_t room = f->size - *used, desc_bytes = at - desc;
    if (desc_bytes > room || total > room - desc_bytes)
        return false;
    *used += desc_bytes + total;
    return true;
}

/* The first pass: the plan of a well-formed file, or false. */
bool check_file(const File *f, Plan *pl)
{
    if (f->size < 28)
        return false;
    pl->revision = word(f, 4);
    if (pl->revision >> 16 > 1) /* a major revision this reader cannot read */
        return false;
    pl->n = word(f, 8);
    pl->keys = word(f, 12);
    pl->values = word(f, 16);
    pl->segments = pl->sysdeps = 0;
    if (!table_fits(f, pl->keys, pl->n, 8) || !table_fits(f, pl->values, pl->n, 8))
        return false;
    size_t used = 0;
    pl->header = nullptr;
    for (uint32_t i = 0; i < pl->n; i++) {
        if (!check_string(f, pl->keys, i, &used) || !check_string(f, pl->values, i, &used))
            return false;
        if (pl->header == nullptr && word(f, pl->keys + size_t{i} * 8) == 0) {
            pl->header = reinterpret_cast<const char *>(f->p) + word(f, pl->values + size_t{i} * 8 + 4);
            pl->header_len = strlen(pl->header);
        }
    }
    if ((pl->revision & 0xffffu) == 0)
        return true;
    if (f->size < 48)
        return false;
    pl->segments = word(f, 28);
    pl->segtab = word(f, 32);
    pl->sysdeps = word(f, 36);
    pl->syskeys = word(f, 40);
    pl->sysvalues = word(f, 44);
    if (!table_fits(f, pl->segtab, pl->segments, 8) ||
        !table_fits(f, pl->syskeys, pl->sysdeps, 4) || !table_fits(f, pl->sysvalues, pl->sysdeps, 4))
        return false;
    for (uint32_t s = 0; s < pl->segments; s++) {
        const char *name;
        size_t n;
        if (!segment_name(f, pl, s, &name, &n))
            return false;
    }
    for (uint32_t i = 0; i < pl->sysdeps; i++)
        if (!check_sysdep(f, pl, word(f, pl->syskeys + size_t{i} * 4), &used) ||
            !check_sysdep(f, pl, word(f, pl->sysvalues + size_t{i} * 4), &used))
            return false;
    /* both tables are counted in 32 bits: n + sysdeps must be too */
    return pl->sysdeps <= UINT32_MAX - pl->n;
}

/* The first occurrence of the n-byte word in the len bytes at s, or null. */
const char *find(const char *s, size_t len, const char *w, size_t n)
{
    return static_cast<const char *>(memmem(s, len, w, n));
}

/* The header's charset and plural rule, as the C library finds them. */
void read_header(const Plan *pl, ZoMoInfo *info)
{
    info->header = pl->header;
    info->header_len = pl->header != nullptr ? pl->header_len : 0;
    info->charset = info->plural = nullptr;
    info->charset_len = info->plural_len = 0;
    if (pl->header == nullptr)
        return;
    const char *h = pl->header, *end = h + pl->header_len;
    const char *cs = find(h, pl->header_len, "charset=", 8);
    if (cs != nullptr) {
        cs += 8;
        info->charset = cs;
        while (cs < end && strchr(" \t\n;", *cs) == nullptr)
            cs++;
        info->charset_len = static_cast<size_t>(cs - info->charset);
    }
    const char *np = find(h, pl->header_len, "nplurals=", 9);
    const char *p = find(h, pl->header_len, "plural=", 7);
    if (p == nullptr || (np != nullptr && np < p))
        p = np;
    if (p != nullptr) {
        info->plural = p;
        info->plural_len = static_cast<size_t>(end - p);
    }
}

/* Whether the charset name is UTF-8's, which needs no conversion. */
bool is_utf8(const char *cs, size_t n)
{
    return (n == 5 && strncasecmp(cs, "UTF-8", 5) == 0) ||
           (n == 4 && strncasecmp(cs, "UTF8", 4) == 0);
}

/* A buffer in the scratch arena, grown by doubling. */
struct Buffer {
    char *p;
    size_t cap;
};

/* The reader's second pass. */
struct Reader {
    const File *f;
    const Plan *pl;
    unsigned flags;
    const ZoMoSink *sink;
    iconv_t cd;           /* (iconv_t)-1: no conversion */
    HeBlock *scratch;     /* the read's own arena */
    Buffer key, value, conv;
    size_t handed, bound; /* bytes handed to the sink, and their limit */
};

/*
** Make room for n bytes in b, keeping its first keep bytes: 0 or ZO_ENOMEM.
** Grows to at least twice its size, so that the arena holds at most twice
** the largest buffer.
*/
int32_t reserve(Reader *r, Buffer *b, size_t n, size_t keep)
{
    if (n <= b->cap)
        return 0;
    size_t cap = b->cap > SIZE_MAX / 2 ? SIZE_MAX : b->cap * 2;
    if (cap < n)
        cap = n;
    if (cap < 256)
        cap = 256;
    if (cap > HE_BLOCK_MAX) /* more than one piece of the arena can hold */
        cap = n;
    if (cap > INT32_MAX)
        return ZO_ENOMEM;
    void *p;
    if (he_alloc(&r->scratch, &p, static_cast<int32_t>(cap), 0) != 0)
        return ZO_ENOMEM;
    if (keep > 0)
        memcpy(p, b->p, keep);
    b->p = static_cast<char *>(p);
    b->cap = cap;
    return 0;
}

/*
** Build the system-dependent string at desc into b: its bytes without the
** final NUL in *len (the NUL is written too).  0; 1 when it names a
** segment without an expansion; ZO_ENOMEM.
*/
int32_t expand(Reader *r, size_t desc, Buffer *b, size_t *len)
{
    const File *f = r->f;
    const unsigned char *stat = f->p + word(f, desc);
    size_t at = desc + 4, out = 0;
    for (;;) {
        size_t seglen = word(f, at);
        uint32_t seg = word(f, at + 4);
        at += 8;
        if (seglen > SIZE_MAX - SEGMENT_MAX - out ||
            reserve(r, b, out + seglen + SEGMENT_MAX, out) != 0)
            return ZO_ENOMEM;
        memcpy(b->p + out, stat, seglen);
        stat += seglen;
        out += seglen;
        if (seg == SEGMENTS_END)
            break;
        const char *name, *text;
        size_t n, tlen;
        char po[SEGMENT_MAX];
        segment_name(f, r->pl, seg, &name, &n);
        if (n + 2 > sizeof po ||
            (text = segment_text(name, n, r->flags, po, &tlen)) == nullptr)
            return 1;
        memcpy(b->p + out, text, tlen);
        out += tlen;
    }
    *len = out - 1; /* the last static byte is the NUL */
    return 0;
}

/*
** Convert the len bytes at s (a NUL behind them) to UTF-8 in r->conv: the
** result's length in *out.  0; 1 for bytes not valid in the charset;
** ZO_ENOMEM.
*/
int32_t convert(Reader *r, const char *s, size_t len, size_t *out)
{
    iconv(r->cd, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(s); /* iconv does not write to its input */
    size_t inleft = len, done = 0;
    /* room for what most conversions make, 4 bytes a byte at worst */
    size_t want = len > (SIZE_MAX - 8) / 4 ? SIZE_MAX : len * 4 + 8;
    for (;;) {
        if (reserve(r, &r->conv, want, done) != 0)
            return ZO_ENOMEM;
        char *o = r->conv.p + done;
        size_t oleft = r->conv.cap - done - 1; /* room for the NUL */
        size_t rc = iconv(r->cd, &in, &inleft, &o, &oleft);
        if (rc != static_cast<size_t>(-1))
            rc = iconv(r->cd, nullptr, nullptr, &o, &oleft); /* the shift back, if any */
        done = static_cast<size_t>(o - r->conv.p);
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno != E2BIG) /* EILSEQ, or EINVAL for a sequence cut short */
            return 1;
        if (done > r->bound) /* more than all entries together may take */
            return ZO_EOPEN;
        want = r->conv.cap + 1; /* twice the room */
    }
    r->conv.p[done] = '\0';
    *out = done;
    return 0;
}

/* The skip hook for entry index, when the sink has one. */
int32_t skip(Reader *r, uint32_t index, int why)
{
    return r->sink->skip != nullptr ? r->sink->skip(r->sink->ctx, index, why) : 0;
}

/*
** Hand the entry with the given key and value bytes (each with its NUL
** behind it) to the sink, converting the value: 0, or a status.
*/
int32_t hand(Reader *r, uint32_t index, const char *k, size_t klen, const char *v, size_t vlen,
             uint32_t flags)
{
    ZoMoEntry e;
    e.key = k;
    e.key_len = strlen(k); /* the key's NUL, or the one before its plural key */
    e.plural = e.key_len < klen ? k + e.key_len + 1 : nullptr;
    e.plural_len = e.plural != nullptr ? strlen(e.plural) : 0;
    e.value = v;
    e.value_len = vlen;
    e.flags = flags;
    if (r->cd != reinterpret_cast<iconv_t>(-1)) {
        int32_t rc = convert(r, v, vlen, &e.value_len);
        if (rc == 1)
            return skip(r, index, ZO_MO_SKIP_CHARSET);
        if (rc != 0)
            return rc;
        e.value = r->conv.p;
        e.flags &= ~static_cast<uint32_t>(ZO_MO_VALUE_IN_FILE);
    }
    const size_t lens[3] = {e.key_len, e.plural ? e.plural_len : SIZE_MAX, e.value_len};
    for (size_t n : lens) {
        if (n == SIZE_MAX) /* no plural key */
            continue;
        if (n >= r->bound - r->handed) /* the text and its NUL would pass the bound */
            return ZO_EOPEN;
        r->handed += n + 1;
    }
    e.forms = 1;
    for (const char *p = e.value, *end = e.value + e.value_len;
         (p = static_cast<const char *>(memchr(p, '\0', static_cast<size_t>(end - p)))) != nullptr;
         p++)
        e.forms++;
    return r->sink->entry != nullptr ? r->sink->entry(r->sink->ctx, &e) : 0;
}

/* The second pass over a checked file: 0, or a status. */
int32_t hand_all(Reader *r)
{
    const File *f = r->f;
    const Plan *pl = r->pl;
    const char *base = reinterpret_cast<const char *>(f->p);
    for (uint32_t i = 0; i < pl->n; i++) {
        size_t k = pl->keys + size_t{i} * 8, v = pl->values + size_t{i} * 8;
        int32_t rc = hand(r, i, base + word(f, k + 4), word(f, k), base + word(f, v + 4),
                          word(f, v), ZO_MO_KEY_IN_FILE | ZO_MO_VALUE_IN_FILE);
        if (rc != 0)
            return rc;
    }
    for (uint32_t i = 0; i < pl->sysdeps; i++) {
        size_t klen, vlen;
        int32_t rc = expand(r, word(f, pl->syskeys + size_t{i} * 4), &r->key, &klen);
        if (rc == 0)
            rc = expand(r, word(f, pl->sysvalues + size_t{i} * 4), &r->value, &vlen);
        if (rc == 1)
            rc = skip(r, pl->n + i, ZO_MO_SKIP_SEGMENT);
        else if (rc == 0)
            rc = hand(r, pl->n + i, r->key.p, klen, r->value.p, vlen, ZO_MO_SYSDEP);
        if (rc != 0)
            return rc;
    }
    return 0;
}

/*
** Open the conversion from the header's charset into *cd ((iconv_t)-1
** when none is needed): 0, ZO_ECHARSET or ZO_ENOMEM.
*/
int32_t open_conversion(const ZoMoInfo *info, iconv_t *cd)
{
    *cd = reinterpret_cast<iconv_t>(-1);
    if (info->charset_len == 0 || is_utf8(info->charset, info->charset_len))
        return 0; /* an empty name names no charset: not the locale's, as iconv would take it */
    char name[64];
    if (info->charset_len >= sizeof name)
        return ZO_ECHARSET; /* no charset has so long a name */
    memcpy(name, info->charset, info->charset_len);
    name[info->charset_len] = '\0';
    *cd = iconv_open("UTF-8", name);
    if (*cd != reinterpret_cast<iconv_t>(-1))
        return 0;
    return errno == ENOMEM ? ZO_ENOMEM : ZO_ECHARSET;
}

} // namespace

bool zo_mo_magic(const void *p, size_t n)
{
    uint32_t w;
    if (n < sizeof w)
        return false;
    memcpy(&w, p, sizeof w);
    return w == ZO_MO_MAGIC || __builtin_bswap32(w) == ZO_MO_MAGIC;
}

int32_t zo_mo_read(const char *data, size_t size, unsigned flags, const ZoMoSink *sink)
{
    static const ZoMoSink none = {nullptr, nullptr, nullptr, nullptr};
    if (sink == nullptr)
        sink = &none;
    if (data == nullptr || !zo_mo_magic(data, size))
        return ZO_EOPEN;
    uint32_t w;
    memcpy(&w, data, sizeof w);
    File f = {reinterpret_cast<const unsigned char *>(data), size, w != ZO_MO_MAGIC};
    Plan pl;
    if (!check_file(&f, &pl))
        return ZO_EOPEN;
    ZoMoInfo info;
    info.revision = pl.revision;
    info.entries = pl.n + pl.sysdeps;
    info.swapped = f.swap;
    read_header(&pl, &info);
    Reader r = {&f, &pl, flags, sink, nullptr, nullptr, {}, {}, {}, 0, ZO_MO_BOUND(size)};
    int32_t rc = open_conversion(&info, &r.cd);
    if (rc != 0)
        return rc;
    info.converts = r.cd != reinterpret_cast<iconv_t>(-1);
    if (sink->info != nullptr)
        rc = sink->info(sink->ctx, &info);
    if (rc == 0)
        rc = hand_all(&r);
    if (r.cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(r.cd);
    he_free(r.scratch);
    return rc;
}
