/* SPDX-License-Identifier: MIT */
/*
** Plural rules: the text of a Plural-Forms value, as PO headers and .mo
** files carry it, compiled into a small program that picks the form for a
** count.
**
**   nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);
**
** The text holds "nplurals=" and "plural=", each found wherever it first
** occurs, in either order.
**  - nplurals= is followed by decimal digits, after white space if any,
**    as the C library reads it (no sign); what follows them is not read.  The count is 1 to
**    ZO_PLURAL_MAX_FORMS.
**  - plural= is followed by a C expression over the count n, unsigned
**    decimal constants, ! * / % + - < <= > >= == != && || ?: and
**    parentheses, with C's precedence and ?: nesting to the right.  Spaces
**    and tabs may stand between any two tokens.  It ends at ';', a line
**    feed, a NUL or the end of the text; anything else after it is an error.
**
** These are the rules by which the C library's own message lookup reads
** the value, so that a catalogue converted from a .mo file picks the forms
** that it picks.  The program is evaluated as the C library evaluates it:
** in unsigned long, constants and + - * wrapping around, comparisons and
** ! && || giving 0 or 1, && || ?: evaluating only the operand they need.
** Two results are defined where the C library has none or an odd one:
**  - division or remainder by zero ends the evaluation with form 0 (the C
**    library raises SIGFPE and the program dies);
**  - a result of nplurals or more gives form 0, as it does in the C library.
** A caller that holds fewer forms than the index it gets uses form 0 too:
** that is what the C library shows for an entry that lacks the form.
**
** A compiled program lives in the caller's ZoPlural, outside any arena, and
** has a fixed size.  Evaluation allocates nothing and writes nothing but its
** own locals, so any number of threads may evaluate one program at once.
*/
#ifndef ZOLOCALE_PLURAL_H
#define ZOLOCALE_PLURAL_H

#include "../private.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The most forms a rule may declare (real languages use at most 6). */
#define ZO_PLURAL_MAX_FORMS 255u
/* Program words; the longest rules in use take under a hundred. */
#define ZO_PLURAL_MAX_CODE 256u
/* Constants too wide for an instruction word, held beside the program. */
#define ZO_PLURAL_MAX_POOL 16u
/*
** Nesting of parentheses, ! and ?: (each counts one level), and the
** evaluation stack.  Deeper rules are refused, never crash the compiler.
*/
#define ZO_PLURAL_MAX_DEPTH 64u
#define ZO_PLURAL_MAX_STACK 64u

/*
** A compiled rule.  A program of no code is the rule "nplurals=2;
** plural=n != 1;", the one to use when a catalogue has none: a failed
** compile leaves that, and so do all zero bytes (zero-filled static
** storage needs no compile), whose nplurals reads 0: ask zo_plural_forms.
*/
typedef struct ZoPlural {
    uint32_t nplurals;                   /* forms, 1..ZO_PLURAL_MAX_FORMS (length 0: 2) */
    uint32_t length;                     /* words of code; 0: n != 1 */
    uint32_t code[ZO_PLURAL_MAX_CODE];   /* instructions: operation, 8 bits; argument, 24 */
    unsigned long pool[ZO_PLURAL_MAX_POOL]; /* constants of 2^24 and above */
} ZoPlural;

/* Why a rule was refused. */
enum ZoPluralStatus {
    ZO_PLURAL_OK = 0,
    ZO_PLURAL_NO_NPLURALS, /* no "nplurals=" followed by a decimal number */
    ZO_PLURAL_BAD_NPLURALS, /* nplurals is 0 or more than ZO_PLURAL_MAX_FORMS */
    ZO_PLURAL_NO_PLURAL,   /* no "plural=" */
    ZO_PLURAL_SYNTAX,      /* the expression is malformed or missing */
    ZO_PLURAL_TRAILING,    /* text after the expression, before its end */
    ZO_PLURAL_TOO_DEEP,    /* nested deeper than ZO_PLURAL_MAX_DEPTH, or the stack */
    ZO_PLURAL_TOO_LONG     /* more code or wide constants than a ZoPlural holds */
};

/*
** Compile the len bytes at text (a NUL among them ends the text) into
** *out.  ZO_PLURAL_OK; otherwise why not, *out then holds the n != 1 rule
** and, when where is not null, *where the offset in text at which the rule
** went wrong (the end of the text for a missing part).  Text and *out are
** the only memory it touches.
*/
ZO_PRIVATE enum ZoPluralStatus zo_plural_compile(ZoPlural *out, const char *text, size_t len, size_t *where);

/*
** The form index for the count n: below p->nplurals, see above.
** Reentrant; no allocation.
*/
ZO_PRIVATE unsigned long zo_plural_eval(const ZoPlural *p, unsigned long n);

/* The number of forms of the rule: p->nplurals, or 2 for the n != 1 rule. */
static inline uint32_t zo_plural_forms(const ZoPlural *p)
{
    return p->length == 0 ? 2u : p->nplurals;
}

/* A short English text for a status, for diagnostics ("nplurals is 0 or too large"). */
ZO_PRIVATE const char *zo_plural_message(enum ZoPluralStatus status);

#ifdef __cplusplus
}
#endif

#endif /* ZOLOCALE_PLURAL_H */
