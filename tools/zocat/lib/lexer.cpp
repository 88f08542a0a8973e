// SPDX-License-Identifier: MIT
/*
** The source lexer of zocat extract (see lexer.h for what it recognises).
**
** Two passes.  The first turns the text into tokens, each tagged with its
** context: 0 for ordinary code, or the number of the preprocessor line it
** stands on.  String literals keep only where their body lies in the text;
** nothing is decoded yet.  The second pass finds the calls among the tokens
** and decodes the literals of their first arguments.  Every loop advances
** through the text or the token list, so no input can make it hang.
*/
#include "lexer.h"

#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "cformat.h"
#include "hex.h"

namespace zocat {
namespace {

/* ---- Reading through line splices -------------------------------------- */

/*
** A cursor over n bytes that steps over line splices (a backslash directly
** before a line end, LF or CR LF) as if they were not there, and counts
** lines.  peek and peek_at never read past the n bytes; -1 is the end.
*/
class Reader {
public:
    Reader(const char *s, size_t n, unsigned long line) : s_(s), n_(n), line_(line) {}

    int peek()
    {
        skip_splices();
        return p_ < n_ ? static_cast<unsigned char>(s_[p_]) : -1;
    }

    /* The character k places after the current one, splices skipped. */
    int peek_at(size_t k) const
    {
        size_t i = p_;
        for (;;) {
            for (size_t l; (l = splice_len(i)) != 0;)
                i += l;
            if (i >= n_)
                return -1;
            if (k-- == 0)
                return static_cast<unsigned char>(s_[i]);
            i++;
        }
    }

    /* Step over the current character. */
    void next()
    {
        skip_splices();
        if (p_ < n_ && s_[p_++] == '\n')
            line_++;
    }

    /* Jump to byte offset q (not before the current one), counting lines on the way. */
    void jump(size_t q)
    {
        for (; p_ < q && p_ < n_; p_++)
            if (s_[p_] == '\n')
                line_++;
    }

    size_t pos() const { return p_; }
    unsigned long line() const { return line_; }
    const char *text() const { return s_; }
    size_t size() const { return n_; }

private:
    size_t splice_len(size_t i) const
    {
        if (i >= n_ || s_[i] != '\\')
            return 0;
        if (i + 1 < n_ && s_[i + 1] == '\n')
            return 2;
        if (i + 2 < n_ && s_[i + 1] == '\r' && s_[i + 2] == '\n')
            return 3;
        return 0;
    }

    void skip_splices()
    {
        for (size_t l; (l = splice_len(p_)) != 0; p_ += l)
            line_++;
    }

    const char *s_;
    size_t n_;
    size_t p_ = 0;
    unsigned long line_;
};

/* Bytes that start an identifier: letters, '_', '$' (both compilers take it) and UTF-8. */
bool ident_start(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
}

bool ident_char(int c)
{
    return ident_start(c) || (c >= '0' && c <= '9');
}

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

/* Horizontal white space; a NUL byte outside literals counts as white space too. */
bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\0';
}

/* ---- Tokens ------------------------------------------------------------ */

enum class Tok { Ident, String, Char, Number, Open, Close, Comma, Other };

/* How a literal's escapes become bytes: no prefix and u8 give bytes, L, u and U characters. */
enum class Enc { Bytes, Chars };

struct Token {
    Tok kind;
    char ch = 0;              // Open, Close, Other: the character
    unsigned long line;       // the line its first character stands on
    size_t ctx;               // 0 in code, else the number of its preprocessor line
    std::string name;         // Ident: the identifier
    size_t begin = 0, end = 0; // String: where its body lies in the text
    Enc enc = Enc::Bytes;     // String: its prefix's kind
    bool raw = false;         // String: R"delim(...)delim"
    bool closed = true;       // String: its closing quote was found
};

/* The prefixes of string and character literals, raw ones apart. */
bool is_prefix(const std::string &s)
{
    return s == "L" || s == "u" || s == "U" || s == "u8";
}

bool is_raw_prefix(const std::string &s)
{
    return s == "R" || s == "LR" || s == "uR" || s == "UR" || s == "u8R";
}

Enc enc_of(const std::string &prefix)
{
    return prefix.empty() || prefix == "u8" ? Enc::Bytes : Enc::Chars;
}

/* One comment: where it stands among the tokens and lines, and its text. */
struct Comment {
    size_t before;             // the number of tokens before it
    unsigned long line, end;   // its first and last lines
    std::string text;          // between its markers, line splices removed
};

class Lexer {
public:
    Lexer(const char *s, size_t n, std::vector<SourceWarning> &w) : r_(s, n, 1), warn_(w) {}

    /* The comments of the text, in order, once run has read it. */
    std::vector<Comment> &comments() { return comments_; }

    /* Every token of the text, in order. */
    std::vector<Token> run()
    {
        for (int c; (c = r_.peek()) != -1;) {
            if (c == '\n') {
                r_.next();
                ctx_ = 0;
                line_start_ = true;
            } else if (is_blank(c)) {
                r_.next();
            } else if (c == '/' && r_.peek_at(1) == '/') {
                line_comment();
            } else if (c == '/' && r_.peek_at(1) == '*') {
                block_comment();
            } else {
                token(c);
                line_start_ = false;
            }
        }
        return std::move(toks_);
    }

private:
    /* A // comment runs to the line end, which it leaves for the main loop. */
    void line_comment()
    {
        Comment c{toks_.size(), r_.line(), r_.line(), ""};
        r_.next();
        r_.next();
        for (; r_.peek() != -1 && r_.peek() != '\n'; r_.next())
            c.text += static_cast<char>(r_.peek());
        comments_.push_back(std::move(c));
    }

    void block_comment()
    {
        unsigned long line = r_.line();
        Comment cm{toks_.size(), line, line, ""};
        r_.next();
        r_.next();
        for (int c; (c = r_.peek()) != -1; r_.next()) {
            if (c == '*' && r_.peek_at(1) == '/') {
                cm.end = r_.line();
                r_.next();
                r_.next();
                comments_.push_back(std::move(cm));
                return;
            }
            cm.text += static_cast<char>(c);
        }
        warn_.push_back({line, "unterminated comment: the rest of the file is inside it"});
    }

    Token &add(Tok kind, unsigned long line, char ch = 0)
    {
        toks_.push_back(Token{});
        Token &t = toks_.back();
        t.kind = kind;
        t.ch = ch;
        t.line = line;
        t.ctx = ctx_;
        return t;
    }

    /* One token starting with c. */
    void token(int c)
    {
        unsigned long line = r_.line();
        if (c == '#' && line_start_) {
            ctx_ = ++directives_;
            r_.next();
            add(Tok::Other, line, '#');
        } else if (ident_start(c)) {
            identifier(line);
        } else if (c == '"' || c == '\'') {
            literal(line, "");
        } else if (is_digit(c) || (c == '.' && is_digit(r_.peek_at(1)))) {
            number(line);
        } else {
            r_.next();
            Tok kind = c == '(' || c == '[' || c == '{'   ? Tok::Open
                       : c == ')' || c == ']' || c == '}' ? Tok::Close
                       : c == ','                         ? Tok::Comma
                                                          : Tok::Other;
            add(kind, line, static_cast<char>(c));
        }
    }

    /* An identifier, or the prefix of the literal right after it. */
    void identifier(unsigned long line)
    {
        std::string name;
        while (ident_char(r_.peek())) {
            name += static_cast<char>(r_.peek());
            r_.next();
        }
        int c = r_.peek();
        if (c == '"' && is_raw_prefix(name) && raw_literal(line, name))
            return;
        if ((c == '"' || c == '\'') && is_prefix(name)) {
            literal(line, name);
            return;
        }
        add(Tok::Ident, line).name = std::move(name);
    }

    /*
    ** A quoted literal, the cursor on its opening quote.  It ends at the
    ** same quote not escaped by a backslash, or unterminated at the line end.
    */
    void literal(unsigned long line, const std::string &prefix)
    {
        int q = r_.peek();
        r_.next();
        Token &t = add(q == '"' ? Tok::String : Tok::Char, line);
        t.enc = enc_of(prefix);
        t.begin = r_.pos();
        t.closed = false;
        for (int c; (c = r_.peek()) != -1 && c != '\n';) {
            if (c == q) {
                t.end = r_.pos();
                t.closed = true;
                r_.next();
                return;
            }
            r_.next();
            if (c == '\\' && r_.peek() != -1 && r_.peek() != '\n')
                r_.next();
        }
        t.end = r_.pos();
    }

    /*
    ** R"delim(...)delim", the cursor on the quote.  The body is taken byte
    ** for byte: splices are not removed inside a raw string.  False (and
    ** nothing read) when no valid delimiter and "(" follow: the quote then
    ** opens an ordinary literal.
    */
    bool raw_literal(unsigned long line, const std::string &prefix)
    {
        const char *s = r_.text();
        size_t n = r_.size(), d = r_.pos() + 1, i = d;
        while (i < n && i - d <= 16 && s[i] != '(' && s[i] != ')' && s[i] != '\\' && s[i] != '"' &&
               static_cast<unsigned char>(s[i]) > ' ' && s[i] != 0x7f)
            i++;
        if (i >= n || s[i] != '(' || i - d > 16)
            return false;
        std::string close = ")" + std::string(s + d, i - d) + "\"";
        Token &t = add(Tok::String, line);
        t.enc = enc_of(prefix.substr(0, prefix.size() - 1));
        t.raw = true;
        t.begin = i + 1;
        size_t e = std::string_view(s + t.begin, n - t.begin).find(close);
        t.closed = e != std::string::npos;
        t.end = t.closed ? t.begin + e : n;
        r_.jump(t.closed ? t.end + close.size() : n);
        if (!t.closed)
            warn_.push_back({line, "unterminated raw string literal: the rest of the file is inside it"});
        return true;
    }

    /* A pp-number: digits, letters, '.', exponent signs and digit separators. */
    void number(unsigned long line)
    {
        for (;;) {
            int c = r_.peek(), d = r_.peek_at(1);
            if ((c == 'e' || c == 'E' || c == 'p' || c == 'P') && (d == '+' || d == '-')) {
                r_.next();
                r_.next();
            } else if (c == '\'' && ident_char(d)) {
                r_.next();
                r_.next();
            } else if (ident_char(c) || c == '.') {
                r_.next();
            } else {
                break;
            }
        }
        add(Tok::Number, line);
    }

    Reader r_;
    std::vector<SourceWarning> &warn_;
    std::vector<Token> toks_;
    std::vector<Comment> comments_;
    size_t ctx_ = 0;           // the context of the tokens being read
    size_t directives_ = 0;    // preprocessor lines so far (each takes a byte: no overflow)
    bool line_start_ = true;   // no token yet on this line: '#' starts a directive
};

/* ---- Decoding literals ------------------------------------------------- */

void put_utf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3f));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

/* An escape as a message shows it: \q, or \x.. for a byte that is not printable. */
std::string escape_shown(int c)
{
    char buf[8];
    if (c > ' ' && c < 0x7f)
        snprintf(buf, sizeof buf, "\\%c", c);
    else
        snprintf(buf, sizeof buf, "\\(0x%02x)", static_cast<unsigned>(c));
    return buf;
}

/* The bytes of one literal's body; escapes are decoded for the literal's kind. */
class Decoder {
public:
    Decoder(std::string &out, std::vector<SourceWarning> &w, Enc enc) : out_(out), warn_(w), enc_(enc) {}

    void raw(const char *s, size_t n)
    {
        for (size_t i = 0; i < n; i++)
            if (!(s[i] == '\r' && i + 1 < n && s[i + 1] == '\n')) // CR LF is a line feed
                out_ += s[i];
    }

    void cooked(const char *s, size_t n, unsigned long line)
    {
        Reader rd(s, n, line);
        for (int c; (c = rd.peek()) != -1;) {
            rd.next();
            if (c != '\\') {
                out_ += static_cast<char>(c);
            } else if ((c = rd.peek()) != -1) {
                unsigned long at = rd.line();
                rd.next();
                escape(rd, c, at);
            }
        }
    }

private:
    void escape(Reader &rd, int c, unsigned long line)
    {
        switch (c) {
        case 'n': out_ += '\n'; return;
        case 't': out_ += '\t'; return;
        case 'r': out_ += '\r'; return;
        case 'a': out_ += '\a'; return;
        case 'b': out_ += '\b'; return;
        case 'f': out_ += '\f'; return;
        case 'v': out_ += '\v'; return;
        case 'e': case 'E': out_ += '\x1b'; return; // both compilers' extension
        case '\\': case '\'': case '"': case '?': out_ += static_cast<char>(c); return;
        case 'x': hex(rd, line); return;
        case 'u': universal(rd, 4, line); return;
        case 'U': universal(rd, 8, line); return;
        default: break;
        }
        if (c >= '0' && c <= '7') {
            uint32_t v = static_cast<uint32_t>(c - '0');
            for (int k = 0; k < 2 && rd.peek() >= '0' && rd.peek() <= '7'; k++) {
                v = v * 8 + static_cast<uint32_t>(rd.peek() - '0');
                rd.next();
            }
            unit(v, line);
            return;
        }
        warn_.push_back({line, "unknown escape sequence " + escape_shown(c) + " taken as the character itself"});
        out_ += static_cast<char>(c);
    }

    /* \x and as many hex digits as follow. */
    void hex(Reader &rd, unsigned long line)
    {
        uint64_t v = 0;
        int digits = 0;
        for (int d; (d = hex_value(rd.peek())) >= 0; rd.next(), digits++)
            if (v <= 0xffffffffu)
                v = v * 16 + static_cast<uint64_t>(d);
        if (digits == 0) {
            warn_.push_back({line, "\\x used with no following hex digits"});
            return;
        }
        unit(v > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(v), line);
    }

    /* \u with 4 or \U with 8 hex digits: a character, in UTF-8. */
    void universal(Reader &rd, int want, unsigned long line)
    {
        uint32_t v = 0;
        int digits = 0;
        for (int d; digits < want && (d = hex_value(rd.peek())) >= 0; rd.next(), digits++)
            v = v * 16 + static_cast<uint32_t>(d);
        if (digits < want) {
            warn_.push_back({line, "incomplete universal character name"});
            return;
        }
        character(v, line);
    }

    /* The value of an octal or hex escape: a byte, or a character in L, u and U literals. */
    void unit(uint32_t v, unsigned long line)
    {
        if (enc_ == Enc::Chars) {
            character(v, line);
            return;
        }
        if (v > 0xff) {
            warn_.push_back({line, "escape sequence out of range for a byte; its low 8 bits are taken"});
            v &= 0xff;
        }
        out_ += static_cast<char>(v);
    }

    void character(uint32_t v, unsigned long line)
    {
        if (v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) {
            char buf[64];
            snprintf(buf, sizeof buf, "U+%04X is not a character; U+FFFD taken instead",
                     static_cast<unsigned>(v));
            warn_.push_back({line, buf});
            v = 0xfffd;
        }
        put_utf8(out_, v);
    }

    std::string &out_;
    std::vector<SourceWarning> &warn_;
    Enc enc_;
};

/* ---- Calls ------------------------------------------------------------- */

constexpr size_t NONE = static_cast<size_t>(-1);

/*
** For each "(" (and "[", "{") and each "," directly inside one, the index
** of the next "," or closing bracket directly inside the same bracket:
** where the argument after it ends.  NONE when the bracket is never
** closed.  Brackets are matched within each context.
*/
std::vector<size_t> argument_ends(const std::vector<Token> &toks)
{
    std::vector<size_t> end(toks.size(), NONE);
    struct Open {
        size_t at;   // the bracket
        size_t last; // the bracket or its last comma so far
    };
    std::vector<Open> code, dir; // open brackets of the code and of the current directive
    size_t cur = 0;
    for (size_t i = 0; i < toks.size(); i++) {
        const Token &t = toks[i];
        if (t.ctx != 0 && t.ctx != cur) {
            cur = t.ctx;
            dir.clear();
        }
        std::vector<Open> &open = t.ctx == 0 ? code : dir;
        if (t.kind == Tok::Open) {
            open.push_back({i, i});
        } else if ((t.kind == Tok::Comma || t.kind == Tok::Close) && !open.empty()) {
            end[open.back().last] = i;
            open.back().last = i;
            if (t.kind == Tok::Close)
                open.pop_back();
        }
    }
    return end;
}

/* The next token after i in the same context as i, or NONE. */
size_t next_in_context(const std::vector<Token> &toks, size_t i)
{
    size_t ctx = toks[i].ctx;
    for (size_t j = i + 1; j < toks.size(); j++) {
        if (toks[j].ctx == ctx)
            return j;
        if (ctx != 0)
            return NONE; // a preprocessor line ends at its line end
    }
    return NONE;
}

/* Words that begin a declaration, never an expression. */
bool declares(const std::string &w)
{
    static const char *const words[] = {
        "const", "volatile", "void", "char", "short", "int", "long", "signed", "unsigned",
        "float", "double", "bool", "_Bool", "wchar_t", "char8_t", "char16_t", "char32_t",
        "struct", "union", "enum", "auto", "register", "restrict", "typename", "class",
    };
    for (const char *x : words)
        if (w == x)
            return true;
    return false;
}

/* Words that can stand before an identifier inside an expression. */
bool operator_word(const std::string &w)
{
    return w == "sizeof" || w == "alignof" || w == "_Alignof" || w == "new" || w == "delete" ||
           w == "throw" || w == "co_await" || w == "not" || w == "compl";
}

/* True when token i is the character c. */
bool is_char(const std::vector<Token> &toks, size_t i, char c)
{
    return i != NONE && toks[i].kind == Tok::Other && toks[i].ch == c;
}

/*
** True when the argument starting at token a looks like a parameter
** declaration (const char *s, std::string s, QString s, void): then the
** name is being declared or defined, not called.  A type name, qualified
** or not, followed by a second name is never an expression.
*/
bool parameter_like(const std::vector<Token> &toks, size_t a)
{
    if (toks[a].kind != Tok::Ident)
        return false;
    if (declares(toks[a].name))
        return true;
    if (operator_word(toks[a].name))
        return false;
    size_t b = next_in_context(toks, a);
    for (;;) { // over "::name" parts
        size_t c = is_char(toks, b, ':') ? next_in_context(toks, b) : NONE;
        size_t d = is_char(toks, c, ':') ? next_in_context(toks, c) : NONE;
        if (d == NONE || toks[d].kind != Tok::Ident)
            break;
        b = next_in_context(toks, d);
    }
    return b != NONE && toks[b].kind == Tok::Ident;
}

/* "the first", "the second", ... as a message names an argument. */
std::string ordinal(unsigned n)
{
    static const char *const words[] = {"first", "second", "third", "fourth", "fifth",
                                        "sixth", "seventh", "eighth", "ninth", "tenth"};
    if (n >= 1 && n <= 10)
        return std::string("the ") + words[n - 1] + " argument";
    return "argument " + std::to_string(n);
}

class Matcher {
public:
    Matcher(const char *s, const std::vector<Token> &toks, const std::vector<Keyword> &keywords,
            SourceScan &out)
        : s_(s), toks_(toks), out_(out), ends_(argument_ends(toks))
    {
        for (const Keyword &k : keywords)
            keywords_[k.name] = k;
    }

    void run()
    {
        for (size_t i = 0; i < toks_.size(); i++) {
            if (toks_[i].kind != Tok::Ident)
                continue;
            auto k = keywords_.find(toks_[i].name);
            if (k != keywords_.end())
                call(i, k->second);
        }
    }

private:
    /* One argument: its first token and the "," or ")" after it (NONE: never closed). */
    struct Arg {
        size_t first, end;
    };

    /*
    ** The name at token i: a call when "(" follows; then the texts that the
    ** keyword's arguments hold.  A call with fewer arguments is another
    ** function of the same name (or a declaration) and gives nothing.
    */
    void call(size_t i, const Keyword &kw)
    {
        size_t open = next_in_context(toks_, i);
        if (open == NONE || toks_[open].kind != Tok::Open || toks_[open].ch != '(')
            return;
        unsigned need = std::max({kw.key, kw.plural, kw.context});
        std::vector<Arg> args;
        for (size_t from = open; args.size() < need;) {
            size_t first = next_in_context(toks_, from), end = ends_[from];
            if (first == NONE || first == end)
                break; // an empty argument, or none at all
            args.push_back({first, end});
            if (end == NONE || toks_[end].kind == Tok::Close)
                break;
            from = end;
        }
        if (args.size() < need)
            return;
        struct Role {
            unsigned arg;
            std::string *text;
            std::vector<size_t> pieces;
        };
        SourceKey sk;
        sk.name = kw.name;
        sk.has_plural = kw.plural != 0;
        sk.has_context = kw.context != 0;
        Role roles[] = {{kw.context, &sk.context, {}}, {kw.key, &sk.key, {}}, {kw.plural, &sk.plural, {}}};
        for (Role &r : roles) {
            if (r.arg == 0)
                continue;
            const Arg &a = args[r.arg - 1];
            if (!literal(a, &r.pieces)) {
                if (toks_[i].ctx == 0 && !parameter_like(toks_, a.first))
                    out_.warnings.push_back({toks_[a.first].line, ordinal(r.arg) + " of " + kw.name +
                                                                      " is not a string literal: no key taken"});
                return;
            }
        }
        sk.token = roles[1].pieces.front();
        sk.line = toks_[sk.token].line;
        for (Role &r : roles)
            if (r.arg != 0)
                decode(r.pieces, r.text);
        out_.keys.push_back(std::move(sk));
    }

    /* Whether token j is one of <inttypes.h>'s printf macros (PRIu64), which a literal may hold. */
    bool macro(size_t j) const { return toks_[j].kind == Tok::Ident && is_pri_name(toks_[j].name); }

    /*
    ** Whether the argument is string literals alone, joined with
    ** <inttypes.h>'s printf macros ("%" PRIu64 " bytes") as the PO tools
    ** take them; their tokens in *pieces.
    */
    bool literal(const Arg &a, std::vector<size_t> *pieces) const
    {
        size_t j = a.first;
        bool strings = false;
        for (; j != NONE && j != a.end && (toks_[j].kind == Tok::String || macro(j));
             j = next_in_context(toks_, j)) {
            pieces->push_back(j);
            strings = strings || toks_[j].kind == Tok::String;
            if (toks_[j].kind == Tok::String && !toks_[j].closed)
                break; // nothing can follow a literal that runs to the end of its line or file
        }
        const Token &last = toks_[pieces->empty() ? 0 : pieces->back()];
        return strings && (j == NONE || j == a.end || (last.kind == Tok::String && !last.closed));
    }

    /* The text that the string literals at the token indexes make together. */
    void decode(const std::vector<size_t> &pieces, std::string *text)
    {
        Enc enc = Enc::Bytes; // a piece with a character prefix makes the whole literal one
        for (size_t k : pieces)
            if (toks_[k].enc == Enc::Chars)
                enc = Enc::Chars;
        Decoder dec(*text, out_.warnings, enc);
        for (size_t k : pieces) {
            const Token &t = toks_[k];
            if (t.kind == Tok::Ident) // a macro, as the PO tools spell it
                *text += "<" + t.name + ">";
            else if (t.raw)
                dec.raw(s_ + t.begin, t.end - t.begin);
            else
                dec.cooked(s_ + t.begin, t.end - t.begin, t.line);
            if (!t.closed && !t.raw)
                out_.warnings.push_back({t.line, "unterminated string literal: the key ends at the line end"});
        }
    }

    const char *s_;
    const std::vector<Token> &toks_;
    std::unordered_map<std::string, Keyword> keywords_;
    SourceScan &out_;
    std::vector<size_t> ends_;
};

} // namespace

bool is_identifier(const std::string &s)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (s.empty() || !letter(s[0]))
        return false;
    for (char c : s)
        if (!letter(c) && !is_digit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool parse_keyword(const std::string &text, Keyword *k, std::string *why)
{
    size_t colon = text.find(':');
    Keyword kw;
    kw.name = text.substr(0, colon);
    if (!is_identifier(kw.name) || text.find("::") != std::string::npos) {
        *why = "a name is a C identifier";
        return false;
    }
    if (colon != std::string::npos) {
        kw.key = 0;
        std::string rest = text.substr(colon + 1);
        size_t at = 0;
        for (int count = 0;; count++) {
            size_t comma = rest.find(',', at);
            std::string part = rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            bool ctx = !part.empty() && part.back() == 'c';
            if (ctx)
                part.pop_back();
            if (count == 3 || part.empty() || part.size() > 4 ||
                part.find_first_not_of("0123456789") != std::string::npos || std::stoul(part) == 0) {
                *why = "after the name's ':' come up to three argument numbers from 1, one of them "
                       "followed by c for the context (NAME:1c,2,3)";
                return false;
            }
            unsigned n = static_cast<unsigned>(std::stoul(part));
            if (n == kw.key || n == kw.plural || n == kw.context) {
                *why = "an argument number stands twice";
                return false;
            }
            unsigned &slot = ctx ? kw.context : kw.key == 0 ? kw.key : kw.plural;
            if (slot != 0) {
                *why = ctx ? "two arguments are given as the context" : "more than two arguments are given as texts";
                return false;
            }
            slot = n;
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
        if (kw.key == 0) {
            *why = "no argument is given as the key";
            return false;
        }
    }
    *k = std::move(kw);
    return true;
}

SourceScan scan_source(const char *text, size_t n, const std::vector<std::string> &names)
{
    std::vector<Keyword> keywords;
    for (const std::string &name : names)
        keywords.push_back({name});
    return scan_source(text, n, keywords);
}

/* The lines of a comment's text, each trimmed, without blank ones at its start and end. */
static void add_comment_lines(const std::string &text, std::vector<std::string> *out)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at <= text.size();) {
        size_t lf = std::min(text.find('\n', at), text.size());
        size_t b = at, e = lf;
        while (b < e && (is_blank(static_cast<unsigned char>(text[b])) || text[b] == '\n'))
            b++;
        while (e > b && is_blank(static_cast<unsigned char>(text[e - 1])))
            e--;
        lines.push_back(text.substr(b, e - b));
        at = lf + 1;
    }
    size_t first = 0, last = lines.size();
    while (first < last && lines[first].empty())
        first++;
    while (last > first && lines[last - 1].empty())
        last--;
    out->insert(out->end(), lines.begin() + static_cast<long>(first),
                lines.begin() + static_cast<long>(last));
}

/*
** Give each key the comments that stand before it (lexer.h): the pile
** grows with each comment and is dropped when an item (a token or a
** comment) comes on a later line than the item before it, and a token
** came after the last comment.
*/
static void attach_comments(const std::vector<Token> &toks, const std::vector<Comment> &comments,
                     std::vector<SourceKey> &keys)
{
    std::vector<std::pair<size_t, size_t>> order; /* each key's token, and the key */
    for (size_t k = 0; k < keys.size(); k++)
        order.emplace_back(keys[k].token, k);
    std::sort(order.begin(), order.end());
    std::vector<std::string> pile;
    size_t c = 0, k = 0;
    unsigned long last = 0; /* the line of the last item */
    bool code = false;      /* a token came after the last comment */
    auto arrive = [&](unsigned long line) {
        if (line > last && code)
            pile.clear();
    };
    for (size_t i = 0; i <= toks.size() && k < order.size(); i++) {
        for (; c < comments.size() && comments[c].before == i; c++) {
            arrive(comments[c].line);
            add_comment_lines(comments[c].text, &pile);
            last = comments[c].end;
            code = false;
        }
        if (i == toks.size())
            break;
        arrive(toks[i].line);
        last = toks[i].line;
        code = true;
        for (; k < order.size() && order[k].first == i; k++)
            keys[order[k].second].comments = pile;
    }
}

SourceScan scan_source(const char *text, size_t n, const std::vector<Keyword> &keywords)
{
    SourceScan out;
    Lexer lexer(text, n, out.warnings);
    std::vector<Token> toks = lexer.run();
    Matcher(text, toks, keywords, out).run();
    attach_comments(toks, lexer.comments(), out.keys);
    std::stable_sort(out.warnings.begin(), out.warnings.end(),
                     [](const SourceWarning &a, const SourceWarning &b) { return a.line < b.line; });
    return out;
}

} // namespace zocat
