// SPDX-License-Identifier: MIT
/*
** The plural-rule compiler and its evaluator.
**
** The compiler is a recursive-descent parser, one function a precedence
** level, that writes code for an accumulator machine as it goes: every
** piece of code leaves its value in the accumulator.  A binary operation
** saves its left value on a stack while its right operand runs, unless the
** right operand is n or a constant: then the operation takes it straight
** from the instruction (n+1 is two words, load n and add 1, with no
** stack).  && || ?: jump over the operand they do not need.
**
** n % k, the most common step of real rules, is one operation of its own,
** and the evaluator keeps its last two results: rules take n%10 and n%100
** several times over, and a division is the slowest step there is.
**
** Real rules are chains of comparisons of n or n % k with a constant,
** joined by && || ?:, and the evaluator's cost is a dispatch a word.  So
** n cmp c and n % k cmp c (k and c below 2^12) are one operation each, and
** one that a conditional jump follows takes the jump into itself.
**
** One instruction word: the operation in the low 8 bits, the argument
** (a small constant, a pool index or a jump target) in the high 24.
** Operations that take an operand say in their low 2 bits where it comes
** from: the stack (the saved left value; the accumulator is the right
** one), n, the argument itself, or the constant pool.
*/
#include "plural/plural.h"

#include <string.h>

#include "check.h"

#define PL_ASSERT(expr) ZO_CHECK_IN("plural", __func__, expr)
#define PL_NONNULL(x) ZO_NONNULL_IN("plural", __func__, x)

namespace {

enum : uint32_t {
    M_STACK = 0, /* binary: left from the stack, right in the accumulator */
    M_N = 1,     /* the operand is n */
    M_K = 2,     /* the operand is the argument */
    M_POOL = 3,  /* the operand is pool[argument] */
};

enum : uint32_t {
    OP_LOAD = 0, /* + mode (not M_STACK): acc = operand */
    OP_PUSH = 4, /* save acc on the stack */
    OP_NOT = 5,  /* acc = !acc */
    OP_BOOL = 6, /* acc = acc != 0 */
    OP_JZ = 7,   /* jump to the argument when acc is 0 */
    OP_JNZ = 8,  /* jump to the argument when acc is not 0 */
    OP_JMP = 9,  /* jump to the argument */
    OP_NMOD = 10, /* acc = n % argument, the argument not 0 */
    OP_NCMP = 16,   /* + comparison - B_LT: acc = n cmp argument */
    OP_MODCMP = 24, /* + comparison - B_LT: acc = n % (arg & 0xfff) cmp (arg >> 12) */
    /*
    ** + an OP_NCMP or OP_MODCMP operation: that comparison, then a jump when
    ** acc is 0 (or not 0) to the target in the next word's high 24 bits;
    ** otherwise on past that word.
    */
    OP_IF_ZERO = 64,
    OP_IF_NOT_ZERO = 128,
    OP_BINARY = 32 /* + 4 * operator + mode: acc = left op right */
};

/* The binary operators, in the order of their operation codes. */
enum Binary : uint32_t { B_MUL, B_DIV, B_MOD, B_ADD, B_SUB, B_LT, B_LE, B_GT, B_GE, B_EQ, B_NE };

/* Modulus and constant of OP_MODCMP: each below 2^12. */
const uint32_t SMALL_LIMIT = 1u << 12;

const uint32_t ARG_LIMIT = 1u << 24;

inline uint32_t word(uint32_t op, uint32_t arg)
{
    return op | (arg << 8);
}

enum Token {
    T_END,   /* ';', a line feed, a NUL or the end of the text */
    T_N,
    T_NUMBER,
    T_OPEN,
    T_CLOSE,
    T_NOT,
    T_BINARY, /* tok_op says which */
    T_AND,
    T_OR,
    T_QUESTION,
    T_COLON,
    T_BAD
};

struct Compiler {
    const char *p;    /* next byte of the expression */
    const char *end;
    ZoPlural *out;
    Token tok;
    Binary tok_op;
    unsigned long tok_value;
    const char *tok_at;
    ZoPluralStatus status;
    const char *error_at;
    uint32_t depth;
    uint32_t height; /* stack height where the code being written runs */
    uint32_t pool;   /* pool constants in use */
    uint32_t label;  /* where the last jump landed */

    bool fail(ZoPluralStatus why, const char *at)
    {
        if (status == ZO_PLURAL_OK) {
            status = why;
            error_at = at;
        }
        return false;
    }

    void next();
    bool emit(uint32_t op, uint32_t arg);
    bool branch(uint32_t op, uint32_t *at);
    void land(uint32_t at);
    bool constant(unsigned long v, uint32_t op);
    bool conditional();
    bool logical(int level);
    bool binary(int level);
    bool leaf_operand(int level);
    bool unary();
    bool primary();
};

/* Read the next token into tok; spaces and tabs only separate tokens. */
void Compiler::next()
{
    while (p < end && (*p == ' ' || *p == '\t'))
        p++;
    tok_at = p;
    if (p == end || *p == ';' || *p == '\n' || *p == '\0') {
        tok = T_END;
        return;
    }
    char c = *p++;
    char c2 = p < end ? *p : '\0';
    switch (c) {
    case 'n': tok = T_N; return;
    case '(': tok = T_OPEN; return;
    case ')': tok = T_CLOSE; return;
    case '?': tok = T_QUESTION; return;
    case ':': tok = T_COLON; return;
    case '*': tok = T_BINARY; tok_op = B_MUL; return;
    case '/': tok = T_BINARY; tok_op = B_DIV; return;
    case '%': tok = T_BINARY; tok_op = B_MOD; return;
    case '+': tok = T_BINARY; tok_op = B_ADD; return;
    case '-': tok = T_BINARY; tok_op = B_SUB; return;
    case '<':
    case '>':
        tok = T_BINARY;
        tok_op = c == '<' ? (c2 == '=' ? B_LE : B_LT) : (c2 == '=' ? B_GE : B_GT);
        if (c2 == '=')
            p++;
        return;
    case '=':
    case '!':
        if (c2 == '=') {
            p++;
            tok = T_BINARY;
            tok_op = c == '=' ? B_EQ : B_NE;
        } else {
            tok = c == '!' ? T_NOT : T_BAD;
        }
        return;
    case '&':
    case '|':
        if (c2 == c) {
            p++;
            tok = c == '&' ? T_AND : T_OR;
        } else {
            tok = T_BAD;
        }
        return;
    default:
        break;
    }
    if (c >= '0' && c <= '9') {
        /* unsigned long arithmetic: a constant too large wraps around */
        unsigned long v = static_cast<unsigned long>(c - '0');
        while (p < end && *p >= '0' && *p <= '9')
            v = v * 10u + static_cast<unsigned long>(*p++ - '0');
        tok = T_NUMBER;
        tok_value = v;
        return;
    }
    tok = T_BAD;
}

bool Compiler::emit(uint32_t op, uint32_t arg)
{
    if (out->length == ZO_PLURAL_MAX_CODE)
        return fail(ZO_PLURAL_TOO_LONG, tok_at);
    out->code[out->length++] = word(op, arg);
    return true;
}

/*
** The operation op (a load or a binary operation) on the constant v: v in
** the instruction when it fits, else in the pool.
*/
bool Compiler::constant(unsigned long v, uint32_t op)
{
    if (v < ARG_LIMIT)
        return emit(op + M_K, static_cast<uint32_t>(v));
    uint32_t i = 0;
    while (i < pool && out->pool[i] != v)
        i++;
    if (i == pool) {
        if (pool == ZO_PLURAL_MAX_POOL)
            return fail(ZO_PLURAL_TOO_LONG, tok_at);
        out->pool[pool++] = v;
    }
    return emit(op + M_POOL, i);
}

/*
** A jump on acc (OP_JZ or OP_JNZ), its target word at *at for land.  After
** a comparison of n or n % k with a constant, where no jump lands between
** the two, the comparison jumps itself, to the target in the word after
** it: one dispatch less, and the same number of words.  After the OP_BOOL
** that ends an && or || chain, where again no jump lands behind it, the
** jump takes the place of the OP_BOOL: it reads acc only for being 0 or
** not, and the code after it, the operand of ?: or ||, or the end of the
** || chain (its own OP_BOOL), needs nothing more.
*/
bool Compiler::branch(uint32_t op, uint32_t *at)
{
    *at = out->length;
    if (out->length > 0 && label != out->length) {
        uint32_t &last = out->code[out->length - 1];
        uint32_t kind = last & 0xffu;
        if ((kind >= OP_NCMP && kind < OP_NCMP + 6) || (kind >= OP_MODCMP && kind < OP_MODCMP + 6)) {
            last += op == OP_JZ ? OP_IF_ZERO : OP_IF_NOT_ZERO;
            return emit(0, 0);
        }
        if (last == OP_BOOL) {
            *at = out->length - 1;
            last = op;
            return true;
        }
    }
    return emit(op, 0);
}

/* Point the jump whose target is code[at] to the end of the code written so far. */
void Compiler::land(uint32_t at)
{
    out->code[at] |= out->length << 8;
    label = out->length;
}

/* cond [? conditional : conditional], nesting to the right. */
bool Compiler::conditional()
{
    if (++depth > ZO_PLURAL_MAX_DEPTH)
        return fail(ZO_PLURAL_TOO_DEEP, tok_at);
    if (!logical(0))
        return false;
    if (tok == T_QUESTION) {
        next();
        uint32_t to_else;
        if (!branch(OP_JZ, &to_else) || !conditional())
            return false;
        if (tok != T_COLON)
            return fail(ZO_PLURAL_SYNTAX, tok_at);
        next();
        uint32_t to_end = out->length;
        if (!emit(OP_JMP, 0))
            return false;
        land(to_else);
        if (!conditional())
            return false;
        land(to_end);
    }
    depth--;
    return true;
}

/*
** Level 0: a || b ...; level 1: a && b ...  The first operand that decides
** jumps to the end, where the value becomes 0 or 1.
*/
bool Compiler::logical(int level)
{
    Token op = level == 0 ? T_OR : T_AND;
    if (!(level == 0 ? logical(1) : binary(0)))
        return false;
    while (tok == op) {
        next();
        uint32_t jump;
        if (!branch(op == T_OR ? OP_JNZ : OP_JZ, &jump) || !(level == 0 ? logical(1) : binary(0)))
            return false;
        land(jump);
        if (!emit(OP_BOOL, 0))
            return false;
    }
    return true;
}

/* The binary operators of each level, tightest last. */
inline bool at_level(Binary op, int level)
{
    switch (level) {
    case 0: return op == B_EQ || op == B_NE;
    case 1: return op == B_LT || op == B_LE || op == B_GT || op == B_GE;
    case 2: return op == B_ADD || op == B_SUB;
    default: return op == B_MUL || op == B_DIV || op == B_MOD;
    }
}

/*
** Whether the right operand of a level's operator, which starts at the
** current token, is n or a constant alone: the token after it binds no
** tighter than the level.
*/
bool Compiler::leaf_operand(int level)
{
    if (tok != T_N && tok != T_NUMBER)
        return false;
    const char *saved_p = p, *saved_at = tok_at;
    Token saved = tok;
    unsigned long saved_value = tok_value;
    Binary saved_op = tok_op;
    next();
    bool tighter = false;
    for (int l = level + 1; l <= 3; l++)
        tighter = tighter || (tok == T_BINARY && at_level(tok_op, l));
    p = saved_p;
    tok_at = saved_at;
    tok = saved;
    tok_value = saved_value;
    tok_op = saved_op;
    return !tighter;
}

/*
** Levels 0..3: == !=, < <= > >=, + -, * / %, each to the left.  An
** operation on n or a constant takes it from the instruction; any other
** right operand runs with the left value saved on the stack.
*/
bool Compiler::binary(int level)
{
    uint32_t start = out->length;
    if (!(level == 3 ? unary() : binary(level + 1)))
        return false;
    while (tok == T_BINARY && at_level(tok_op, level)) {
        uint32_t opcode = OP_BINARY + 4 * tok_op;
        bool n_mod = tok_op == B_MOD && out->length == start + 1 && out->code[start] == OP_LOAD + M_N;
        next();
        if (n_mod && tok == T_NUMBER && tok_value != 0 && tok_value < ARG_LIMIT && leaf_operand(level)) {
            /* n % k: one operation, whose result the evaluator keeps */
            out->code[start] = word(OP_NMOD, static_cast<uint32_t>(tok_value));
            next();
            continue;
        }
        if (leaf_operand(level) && tok == T_NUMBER && opcode >= OP_BINARY + 4 * B_LT &&
            out->length == start + 1) {
            /* n cmp c and n % k cmp c: one operation */
            uint32_t left = out->code[start], cmp = (opcode - OP_BINARY) / 4 - B_LT;
            if (left == OP_LOAD + M_N && tok_value < ARG_LIMIT) {
                out->code[start] = word(OP_NCMP + cmp, static_cast<uint32_t>(tok_value));
                next();
                continue;
            }
            if ((left & 0xffu) == OP_NMOD && (left >> 8) < SMALL_LIMIT && tok_value < SMALL_LIMIT) {
                uint32_t k = left >> 8, c = static_cast<uint32_t>(tok_value);
                out->code[start] = word(OP_MODCMP + cmp, k | c << 12);
                next();
                continue;
            }
        }
        if (leaf_operand(level)) {
            bool ok = tok == T_N ? emit(opcode + M_N, 0) : constant(tok_value, opcode);
            if (!ok)
                return false;
            next();
            continue;
        }
        if (!emit(OP_PUSH, 0))
            return false;
        if (++height > ZO_PLURAL_MAX_STACK)
            return fail(ZO_PLURAL_TOO_DEEP, tok_at);
        if (!(level == 3 ? unary() : binary(level + 1)) || !emit(opcode + M_STACK, 0))
            return false;
        height--;
    }
    return true;
}

/* ! unary, or a primary. */
bool Compiler::unary()
{
    if (tok != T_NOT)
        return primary();
    if (++depth > ZO_PLURAL_MAX_DEPTH)
        return fail(ZO_PLURAL_TOO_DEEP, tok_at);
    next();
    if (!unary() || !emit(OP_NOT, 0))
        return false;
    depth--;
    return true;
}

/* n, a constant, or a parenthesized expression. */
bool Compiler::primary()
{
    switch (tok) {
    case T_N:
        next();
        return emit(OP_LOAD + M_N, 0);
    case T_NUMBER: {
        unsigned long v = tok_value;
        if (!constant(v, OP_LOAD))
            return false;
        next();
        return true;
    }
    case T_OPEN:
        next();
        if (!conditional())
            return false;
        if (tok != T_CLOSE)
            return fail(ZO_PLURAL_SYNTAX, tok_at);
        next();
        return true;
    default:
        return fail(ZO_PLURAL_SYNTAX, tok_at);
    }
}

/* The first occurrence of the NUL-free word w in [s, end), or null. */
const char *find_word(const char *s, const char *end, const char *w)
{
    size_t n = strlen(w);
    for (; static_cast<size_t>(end - s) >= n; s++)
        if (memcmp(s, w, n) == 0)
            return s;
    return nullptr;
}

} // namespace

extern "C" enum ZoPluralStatus zo_plural_compile(ZoPlural *out, const char *text, size_t len,
                                                 size_t *where)
{
    PL_NONNULL(out);
    PL_ASSERT(text != nullptr || len == 0);
    const char *end = text + (text ? strnlen(text, len) : 0);

    Compiler c{};
    c.out = out;
    memset(out, 0, sizeof *out);
    out->nplurals = 2;

    const char *np = find_word(text, end, "nplurals=");
    const char *pl = find_word(text, end, "plural=");
    const char *digits = np ? np + 9 : end;
    while (digits < end && (*digits == ' ' || (*digits >= '\t' && *digits <= '\r')))
        digits++; /* white space after '=', as the C library skips it */
    if (np == nullptr || digits == end || *digits < '0' || *digits > '9') {
        c.fail(ZO_PLURAL_NO_NPLURALS, digits);
    } else {
        unsigned long forms = 0;
        const char *d = digits;
        for (; d < end && *d >= '0' && *d <= '9' && forms <= ZO_PLURAL_MAX_FORMS; d++)
            forms = forms * 10u + static_cast<unsigned long>(*d - '0');
        if (forms == 0 || forms > ZO_PLURAL_MAX_FORMS)
            c.fail(ZO_PLURAL_BAD_NPLURALS, digits);
        else if (pl == nullptr)
            c.fail(ZO_PLURAL_NO_PLURAL, end);
        else
            out->nplurals = static_cast<uint32_t>(forms);
    }
    if (c.status == ZO_PLURAL_OK) {
        c.p = pl + 7;
        c.end = end;
        c.next();
        if (c.conditional() && c.tok != T_END)
            c.fail(ZO_PLURAL_TRAILING, c.tok_at);
    }
    if (c.status != ZO_PLURAL_OK) {
        out->length = 0;
        out->nplurals = 2;
        if (where != nullptr)
            *where = static_cast<size_t>(c.error_at - text);
    }
    return c.status;
}

/*
** One case for each source of the right operand of the binary operator b;
** stmt computes acc from l and r.
*/
#define PL_BINARY(b, stmt)                                                     \
    case OP_BINARY + 4 * (b) + M_STACK: {                                      \
        unsigned long l = stack[--sp], r = acc;                                \
        stmt;                                                                  \
        break;                                                                 \
    }                                                                          \
    case OP_BINARY + 4 * (b) + M_N: {                                          \
        unsigned long l = acc, r = n;                                          \
        stmt;                                                                  \
        break;                                                                 \
    }                                                                          \
    case OP_BINARY + 4 * (b) + M_K: {                                          \
        unsigned long l = acc, r = arg;                                        \
        stmt;                                                                  \
        break;                                                                 \
    }                                                                          \
    case OP_BINARY + 4 * (b) + M_POOL: {                                       \
        unsigned long l = acc, r = p->pool[arg];                               \
        stmt;                                                                  \
        break;                                                                 \
    }

/*
** The cases of a comparison of n, or of n % k, with a constant: alone, and
** jumping on its result.
*/
#define PL_COMPARE(b, op)                                                      \
    case OP_NCMP + (b) - B_LT: acc = n op arg; break;                          \
    case OP_MODCMP + (b) - B_LT: acc = n_mod(arg & 0xfffu) op (arg >> 12); break; \
    case OP_IF_ZERO + OP_NCMP + (b) - B_LT:                                    \
        acc = n op arg;                                                        \
        pc = acc ? pc + 1 : code[pc] >> 8;                                     \
        break;                                                                 \
    case OP_IF_ZERO + OP_MODCMP + (b) - B_LT:                                  \
        acc = n_mod(arg & 0xfffu) op (arg >> 12);                              \
        pc = acc ? pc + 1 : code[pc] >> 8;                                     \
        break;                                                                 \
    case OP_IF_NOT_ZERO + OP_NCMP + (b) - B_LT:                                \
        acc = n op arg;                                                        \
        pc = acc ? code[pc] >> 8 : pc + 1;                                     \
        break;                                                                 \
    case OP_IF_NOT_ZERO + OP_MODCMP + (b) - B_LT:                              \
        acc = n_mod(arg & 0xfffu) op (arg >> 12);                              \
        pc = acc ? code[pc] >> 8 : pc + 1;                                     \
        break;

extern "C" unsigned long zo_plural_eval(const ZoPlural *p, unsigned long n)
{
    if (p->length == 0)
        return n != 1;
    unsigned long stack[ZO_PLURAL_MAX_STACK];
    uint32_t sp = 0;
    unsigned long acc = 0;
    /* the last two n % k, newest first (k is never 0) */
    uint32_t mod_k[2] = {0, 0};
    unsigned long mod_v[2] = {0, 0};
    auto n_mod = [&](uint32_t k) {
        if (k == mod_k[0])
            return mod_v[0];
        if (k == mod_k[1])
            return mod_v[1];
        unsigned long v = n % k;
        mod_k[1] = mod_k[0];
        mod_v[1] = mod_v[0];
        mod_k[0] = k;
        mod_v[0] = v;
        return v;
    };
    const uint32_t *code = p->code;
    for (uint32_t pc = 0, len = p->length; pc < len;) {
        uint32_t w = code[pc++];
        uint32_t arg = w >> 8;
        switch (w & 0xffu) {
        case OP_LOAD + M_N: acc = n; break;
        case OP_LOAD + M_K: acc = arg; break;
        case OP_LOAD + M_POOL: acc = p->pool[arg]; break;
        case OP_PUSH: stack[sp++] = acc; break;
        case OP_NOT: acc = !acc; break;
        case OP_BOOL: acc = acc != 0; break;
        case OP_JZ:
            if (acc == 0)
                pc = arg;
            break;
        case OP_JNZ:
            if (acc != 0)
                pc = arg;
            break;
        case OP_JMP: pc = arg; break;
        case OP_NMOD: acc = n_mod(arg); break;
        PL_COMPARE(B_LT, <)
        PL_COMPARE(B_LE, <=)
        PL_COMPARE(B_GT, >)
        PL_COMPARE(B_GE, >=)
        PL_COMPARE(B_EQ, ==)
        PL_COMPARE(B_NE, !=)
        PL_BINARY(B_MUL, acc = l * r)
        PL_BINARY(B_DIV, if (r == 0) return 0; acc = l / r) /* by zero: form 0 */
        PL_BINARY(B_MOD, if (r == 0) return 0; acc = l % r)
        PL_BINARY(B_ADD, acc = l + r)
        PL_BINARY(B_SUB, acc = l - r)
        PL_BINARY(B_LT, acc = l < r)
        PL_BINARY(B_LE, acc = l <= r)
        PL_BINARY(B_GT, acc = l > r)
        PL_BINARY(B_GE, acc = l >= r)
        PL_BINARY(B_EQ, acc = l == r)
        PL_BINARY(B_NE, acc = l != r)
        default: break; /* the compiler writes no other word */
        }
    }
    return acc < p->nplurals ? acc : 0;
}

extern "C" const char *zo_plural_message(enum ZoPluralStatus status)
{
    switch (status) {
    case ZO_PLURAL_OK: return "a valid rule";
    case ZO_PLURAL_NO_NPLURALS: return "no nplurals= with a decimal number";
    case ZO_PLURAL_BAD_NPLURALS: return "nplurals is 0 or too large";
    case ZO_PLURAL_NO_PLURAL: return "no plural= expression";
    case ZO_PLURAL_SYNTAX: return "the plural expression is malformed";
    case ZO_PLURAL_TRAILING: return "text after the plural expression";
    case ZO_PLURAL_TOO_DEEP: return "the plural expression is nested too deeply";
    case ZO_PLURAL_TOO_LONG: return "the plural expression is too long";
    }
    return "an unknown status";
}
