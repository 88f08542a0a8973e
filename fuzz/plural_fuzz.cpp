// SPDX-License-Identifier: MIT
// Fuzz target: the plural-rule compiler and its evaluator.
//
// The input is a rule text, copied into a buffer of exactly its size so
// that AddressSanitizer stops any read past its end.  A reference written
// here on its own, in another way (a token list, precedence climbing, a
// tree walked recursively), reads the same text; checked:
//  - both accept the same rules, and refuse the others for the same reason
//    at the same offset; only the compiler has size and depth limits, and
//    no rule shorter than the shallowest limit meets one;
//  - an accepted rule gives the reference's form for every count tried:
//    small counts, the edges of unsigned long, and each constant of the
//    rule and its neighbours;
//  - the form is always below the rule's number of forms;
//  - a refused rule leaves the n != 1 rule.
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "plural.h"

namespace {

// ---- the reference ----------------------------------------------------

enum Kind { K_N, K_NUM, K_LP, K_RP, K_NOT, K_OP, K_AND, K_OR, K_Q, K_COLON, K_BAD, K_EOF };

struct Tok {
    Kind kind;
    std::string op; // K_OP: "*", "<=", ...
    unsigned long value;
    size_t at;
};

// The expression's tokens from offset i on, up to its end: ';', a line
// feed or the end of the text (which stops at its first NUL).
std::vector<Tok> tokens(const std::string &t, size_t i)
{
    std::vector<Tok> out;
    for (;;) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
            i++;
        if (i == t.size() || t[i] == ';' || t[i] == '\n') {
            out.push_back({K_EOF, "", 0, i});
            return out;
        }
        Tok k{K_BAD, "", 0, i};
        std::string two = t.substr(i, 2);
        if (two == "<=" || two == ">=" || two == "==" || two == "!=") {
            k.kind = K_OP;
            k.op = two;
            i += 2;
        } else if (two == "&&" || two == "||") {
            k.kind = two == "&&" ? K_AND : K_OR;
            i += 2;
        } else if (t[i] >= '0' && t[i] <= '9') {
            k.kind = K_NUM;
            while (i < t.size() && t[i] >= '0' && t[i] <= '9')
                k.value = k.value * 10 + static_cast<unsigned long>(t[i++] - '0');
        } else {
            switch (t[i]) {
            case 'n': k.kind = K_N; break;
            case '(': k.kind = K_LP; break;
            case ')': k.kind = K_RP; break;
            case '!': k.kind = K_NOT; break;
            case '?': k.kind = K_Q; break;
            case ':': k.kind = K_COLON; break;
            case '*': case '/': case '%': case '+': case '-': case '<': case '>':
                k.kind = K_OP;
                k.op = std::string(1, t[i]);
                break;
            default: break;
            }
            i++;
        }
        out.push_back(k);
        if (k.kind == K_BAD) { // nothing after it is read
            out.push_back({K_EOF, "", 0, t.size()});
            return out;
        }
    }
}

struct Node {
    char kind; // 'n', 'k' (constant), '!', '?', 'b' (binary)
    std::string op;
    unsigned long value;
    std::unique_ptr<Node> a, b, c;
};

int precedence(const Tok &t)
{
    if (t.kind == K_OR)
        return 1;
    if (t.kind == K_AND)
        return 2;
    if (t.kind != K_OP)
        return 0;
    if (t.op == "==" || t.op == "!=")
        return 3;
    if (t.op == "<" || t.op == "<=" || t.op == ">" || t.op == ">=")
        return 4;
    if (t.op == "+" || t.op == "-")
        return 5;
    return 6;
}

struct Parser {
    const std::vector<Tok> &toks;
    size_t i = 0;
    bool bad = false;
    size_t bad_at = 0;
    unsigned deepest = 0; // nesting of (, ! and ?: branches, whole expression 1

    const Tok &cur() const { return toks[i]; }
    std::unique_ptr<Node> error()
    {
        if (!bad) {
            bad = true;
            bad_at = cur().at;
        }
        return nullptr;
    }

    // expr := climb(1) [ '?' expr ':' expr ]
    std::unique_ptr<Node> expr(unsigned depth)
    {
        deepest = depth > deepest ? depth : deepest;
        if (depth > 400) // far past the compiler's limit: stop before the stack does
            return error();
        std::unique_ptr<Node> cond = climb(1, depth);
        if (!cond || cur().kind != K_Q)
            return cond;
        i++;
        std::unique_ptr<Node> yes = expr(depth + 1);
        if (!yes)
            return nullptr;
        if (cur().kind != K_COLON)
            return error();
        i++;
        std::unique_ptr<Node> no = expr(depth + 1);
        if (!no)
            return nullptr;
        auto q = std::make_unique<Node>();
        q->kind = '?';
        q->a = std::move(cond);
        q->b = std::move(yes);
        q->c = std::move(no);
        return q;
    }

    // Precedence climbing over the binary operators, all left-associative.
    std::unique_ptr<Node> climb(int min, unsigned depth)
    {
        std::unique_ptr<Node> left = prefix(depth);
        while (left) {
            int p = precedence(cur());
            if (p < min || p == 0)
                break;
            Tok op = cur();
            i++;
            std::unique_ptr<Node> right = climb(p + 1, depth);
            if (!right)
                return nullptr;
            auto b = std::make_unique<Node>();
            b->kind = 'b';
            b->op = op.kind == K_AND ? "&&" : op.kind == K_OR ? "||" : op.op;
            b->a = std::move(left);
            b->b = std::move(right);
            left = std::move(b);
        }
        return left;
    }

    std::unique_ptr<Node> prefix(unsigned depth)
    {
        const Tok &t = cur();
        if (t.kind == K_NOT) {
            deepest = depth + 1 > deepest ? depth + 1 : deepest;
            if (depth + 1 > 400)
                return error();
            i++;
            std::unique_ptr<Node> x = prefix(depth + 1);
            if (!x)
                return nullptr;
            auto nn = std::make_unique<Node>();
            nn->kind = '!';
            nn->a = std::move(x);
            return nn;
        }
        if (t.kind == K_N || t.kind == K_NUM) {
            auto leaf = std::make_unique<Node>();
            leaf->kind = t.kind == K_N ? 'n' : 'k';
            leaf->value = t.value;
            i++;
            return leaf;
        }
        if (t.kind == K_LP) {
            i++;
            std::unique_ptr<Node> x = expr(depth + 1);
            if (!x)
                return nullptr;
            if (cur().kind != K_RP)
                return error();
            i++;
            return x;
        }
        return error();
    }
};

// The value of the tree for n; *zero set when it divides by zero.
unsigned long value(const Node &e, unsigned long n, bool *zero)
{
    switch (e.kind) {
    case 'n': return n;
    case 'k': return e.value;
    case '!': return !value(*e.a, n, zero);
    case '?': {
        unsigned long c = value(*e.a, n, zero);
        if (*zero)
            return 0;
        return value(c ? *e.b : *e.c, n, zero);
    }
    default: break;
    }
    unsigned long l = value(*e.a, n, zero);
    if (*zero)
        return 0;
    if (e.op == "&&")
        return l && value(*e.b, n, zero);
    if (e.op == "||")
        return l || value(*e.b, n, zero);
    unsigned long r = value(*e.b, n, zero);
    if (*zero)
        return 0;
    const std::string &o = e.op;
    if ((o == "/" || o == "%") && r == 0) {
        *zero = true;
        return 0;
    }
    return o == "*" ? l * r : o == "/" ? l / r : o == "%" ? l % r : o == "+" ? l + r
         : o == "-" ? l - r : o == "<" ? l < r : o == "<=" ? l <= r : o == ">" ? l > r
         : o == ">=" ? l >= r : o == "==" ? l == r : l != r;
}

struct Reference {
    ZoPluralStatus status = ZO_PLURAL_OK;
    size_t where = 0;
    unsigned long forms = 0;
    std::unique_ptr<Node> tree;
    unsigned depth = 0;
    std::vector<unsigned long> constants;
};

Reference reference(const std::string &whole)
{
    Reference r;
    std::string t = whole.substr(0, whole.find('\0'));
    size_t np = t.find("nplurals="), pl = t.find("plural=");
    size_t d = np == std::string::npos ? t.size() : np + 9;
    while (d < t.size() && (t[d] == ' ' || (t[d] >= '\t' && t[d] <= '\r')))
        d++; /* white space after '=', as the C library skips it */
    if (np == std::string::npos || d >= t.size() || t[d] < '0' || t[d] > '9') {
        r.status = ZO_PLURAL_NO_NPLURALS;
        r.where = d;
        return r;
    }
    for (size_t i = d; i < t.size() && t[i] >= '0' && t[i] <= '9' && r.forms < 100000; i++)
        r.forms = r.forms * 10 + static_cast<unsigned long>(t[i] - '0');
    if (r.forms == 0 || r.forms > 255) {
        r.status = ZO_PLURAL_BAD_NPLURALS;
        r.where = d;
        return r;
    }
    if (pl == std::string::npos) {
        r.status = ZO_PLURAL_NO_PLURAL;
        r.where = t.size();
        return r;
    }
    std::vector<Tok> toks = tokens(t, pl + 7);
    for (const Tok &k : toks)
        if (k.kind == K_NUM)
            r.constants.push_back(k.value);
    Parser p{toks};
    r.tree = p.expr(1);
    r.depth = p.deepest;
    if (p.bad) {
        r.status = ZO_PLURAL_SYNTAX;
        r.where = p.bad_at;
    } else if (p.cur().kind != K_EOF) {
        r.status = ZO_PLURAL_TRAILING;
        r.where = p.cur().at;
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    memcpy(text.get(), data, size);
    std::string s(text.get(), size);

    ZoPlural p;
    size_t where = SIZE_MAX;
    ZoPluralStatus got = zo_plural_compile(&p, text.get(), size, &where);
    Reference ref = reference(s);

    unsigned long forms = zo_plural_forms(&p);
    if (got == ZO_PLURAL_TOO_DEEP || got == ZO_PLURAL_TOO_LONG) {
        // A limit, which the reference does not have: met at a point of the
        // text up to which the reference found nothing wrong, in a long
        // rule.  Nesting deeper than the limit takes a byte a level; a
        // stack deeper than its limit, two bytes a level ("+(").
        FUZZ_CHECK(ref.status == ZO_PLURAL_OK || ref.status == ZO_PLURAL_SYNTAX ||
                   ref.status == ZO_PLURAL_TRAILING);
        FUZZ_CHECK(ref.status == ZO_PLURAL_OK || ref.where >= where);
        FUZZ_CHECK(s.size() > ZO_PLURAL_MAX_DEPTH);
        if (got == ZO_PLURAL_TOO_DEEP && ref.depth <= ZO_PLURAL_MAX_DEPTH)
            FUZZ_CHECK(s.size() > 2 * ZO_PLURAL_MAX_STACK);
    } else {
        FUZZ_CHECK(got == ref.status);
        if (got != ZO_PLURAL_OK)
            FUZZ_CHECK(where == ref.where);
    }
    if (got != ZO_PLURAL_OK) {
        FUZZ_CHECK(forms == 2);
        FUZZ_CHECK(p.length == 0);
        return 0;
    }
    FUZZ_CHECK(ref.depth <= ZO_PLURAL_MAX_DEPTH);
    FUZZ_CHECK(forms == ref.forms);

    std::vector<unsigned long> ns;
    for (unsigned long n = 0; n <= 12; n++)
        ns.push_back(n);
    for (unsigned long n : {100ul, 101ul, 111ul, 1000000ul, 2147483648ul, 4294967295ul,
                            ULONG_MAX, ULONG_MAX - 1, ULONG_MAX / 2})
        ns.push_back(n);
    for (size_t i = 0; i < ref.constants.size() && i < 32; i++)
        for (unsigned long d : {-1ul, 0ul, 1ul})
            ns.push_back(ref.constants[i] + d);
    for (unsigned long n : ns) {
        bool zero = false;
        unsigned long want = value(*ref.tree, n, &zero);
        if (zero || want >= ref.forms)
            want = 0;
        unsigned long form = zo_plural_eval(&p, n);
        FUZZ_CHECK(form < forms);
        FUZZ_CHECK(form == want);
    }
    return 0;
}
