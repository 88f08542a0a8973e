// SPDX-License-Identifier: MIT
// The PO reader and writer (see po.h).
#include "po.h"

#include <errno.h>
#include <iconv.h>
#include <stdint.h>
#include <stdio.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <utility>

#include "common.h"
#include "hex.h"
#include "utf8.h"

namespace zocat::po {

bool Message::has_flag(std::string_view flag) const
{
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

/* s without leading white space. */
std::string_view skip_blanks(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    return s;
}

/*
** The escape after a backslash at s[*i]: appends its byte to out and
** moves *i past it.  False for an escape PO does not have.
*/
bool unescape(std::string_view s, size_t *i, std::string *out)
{
    static const char simple[] = "n\nt\tr\ra\ab\bf\fv\v\\\\\"\"";
    char c = s[*i];
    for (size_t k = 0; simple[k] != '\0'; k += 2)
        if (c == simple[k]) {
            out->push_back(simple[k + 1]);
            ++*i;
            return true;
        }
    unsigned value = 0;
    if (c >= '0' && c <= '7') { /* one to three octal digits */
        size_t end = std::min(*i + 3, s.size());
        for (; *i < end && s[*i] >= '0' && s[*i] <= '7'; ++*i)
            value = value * 8 + static_cast<unsigned>(s[*i] - '0');
    } else if (c == 'x' && *i + 1 < s.size() && hex_value(s[*i + 1]) >= 0) {
        for (++*i; *i < s.size() && hex_value(s[*i]) >= 0; ++*i) /* every hex digit, as C */
            value = (value * 16 + static_cast<unsigned>(hex_value(s[*i]))) & 0xff;
    } else {
        return false;
    }
    out->push_back(static_cast<char>(value & 0xff));
    return true;
}

/* Where an entry stands: which keywords it has had. */
enum class Stage { Start, Context, Id, Plural, Str };

/*
** The reader of one text.  Lines go in one by one; an entry is complete
** when the next one starts (a comment or msgctxt/msgid after its msgstr)
** or at the end of the text.
*/
class Parser {
public:
    Parser(std::vector<Message> *out, Error *err, bool first_only)
        : out_(out), err_(err), first_only_(first_only) {}

    /* Read all of text (or up to its first entry); false on an error. */
    bool run(std::string_view text);

private:
    bool line(std::string_view s);
    bool comment(std::string_view s);
    bool keyword_line(std::string_view s, bool obsolete);
    bool keyword(std::string_view word, bool obsolete, std::string **target);
    bool msgstr_form(std::string_view index, std::string **target);
    bool strings(std::string_view s, std::string *target);
    bool finish();
    bool fail(unsigned long line, std::string text);

    std::vector<Message> *out_;
    Error *err_;
    bool first_only_;
    bool done_ = false;          /* first_only and the first entry is complete */
    unsigned long lineno_ = 0;
    Message cur_;                /* the entry being read */
    Stage stage_ = Stage::Start;
    std::string *target_ = nullptr; /* the string that continuation lines extend */
    std::map<std::pair<std::string, std::string>, unsigned long> seen_; /* entry: its line */
};

bool Parser::fail(unsigned long line, std::string text)
{
    err_->line = line;
    err_->text = std::move(text);
    return false;
}

bool Parser::run(std::string_view text)
{
    if (text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3); /* a byte order mark some editors write */
    while (!text.empty() && !done_) {
        size_t end = text.find('\n');
        std::string_view s = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        lineno_++;
        while (!s.empty() && s.back() == '\r')
            s.remove_suffix(1); /* CR LF line ends, and stray CRs before them */
        if (!line(s))
            return false;
    }
    if (done_ || stage_ == Stage::Start)
        return true; /* comments after the last entry belong to none */
    if (stage_ != Stage::Str)
        return fail(cur_.line != 0 ? cur_.line : lineno_, "entry without msgstr");
    return finish();
}

/* One line, without its line end. */
bool Parser::line(std::string_view s)
{
    s = skip_blanks(s);
    if (s.empty())
        return true;
    if (s.substr(0, 2) == "#~") {
        std::string_view body = skip_blanks(s.substr(2));
        if (body.empty())
            return true;
        if (body.front() == '|')
            return comment(s);
        return keyword_line(body, true);
    }
    if (s.front() == '#')
        return comment(s);
    return keyword_line(s, false);
}

/* Each item of s separated by the byte sep (or by white space when sep is 0), trimmed. */
std::vector<std::string> split(std::string_view s, char sep)
{
    std::vector<std::string> v;
    while (!s.empty()) {
        size_t end = 0;
        while (end < s.size() && (sep != 0 ? s[end] != sep : !is_blank(s[end])))
            end++;
        std::string_view item = trimmed(s.substr(0, end));
        if (!item.empty())
            v.emplace_back(item);
        s.remove_prefix(std::min(end + 1, s.size()));
    }
    return v;
}

/* The text of a comment line after its marker and one space. */
std::string_view comment_text(std::string_view s, size_t marker)
{
    s.remove_prefix(marker);
    if (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

/* A line that starts with "#": a comment of the next entry. */
bool Parser::comment(std::string_view s)
{
    if (stage_ == Stage::Str && !finish())
        return false;
    if (done_)
        return true;
    if (stage_ != Stage::Start)
        return fail(lineno_, "comment inside an entry, before its msgstr");
    char kind = s.size() > 1 ? s[1] : ' ';
    if (kind == '~') /* "#~|": the previous msgid of an obsolete entry */
        cur_.previous.emplace_back(comment_text(skip_blanks(s.substr(2)), 1));
    else if (kind == '.')
        cur_.extracted.emplace_back(comment_text(s, 2));
    else if (kind == ':')
        for (std::string &r : split(s.substr(2), 0))
            cur_.references.push_back(std::move(r));
    else if (kind == ',')
        for (std::string &f : split(s.substr(2), ','))
            cur_.flags.push_back(std::move(f));
    else if (kind == '|')
        cur_.previous.emplace_back(comment_text(s, 2));
    else
        cur_.comments.emplace_back(comment_text(s, 1));
    return true;
}

/* A keyword and its strings, or a string that continues the last keyword's. */
bool Parser::keyword_line(std::string_view s, bool obsolete)
{
    if (s.front() == '"') {
        if (target_ == nullptr)
            return fail(lineno_, "string without a keyword before it");
        if (obsolete != cur_.obsolete)
            return fail(lineno_, "inconsistent use of #~ within an entry");
        return strings(s, target_);
    }
    size_t end = 0;
    while (end < s.size() && !is_blank(s[end]) && s[end] != '"')
        end++;
    std::string *target = nullptr;
    if (!keyword(s.substr(0, end), obsolete, &target))
        return false;
    if (done_)
        return true;
    target_ = target;
    std::string_view rest = skip_blanks(s.substr(end));
    if (rest.empty())
        return fail(lineno_, "keyword without a string");
    return strings(rest, target);
}

/* Apply a keyword to the entry; *target is the string it starts. */
bool Parser::keyword(std::string_view word, bool obsolete, std::string **target)
{
    bool starts = word == "msgctxt" || word == "msgid";
    if (starts && stage_ == Stage::Str) {
        if (!finish())
            return false;
        if (done_)
            return true;
    }
    if (stage_ == Stage::Start) {
        cur_.obsolete = obsolete;
    } else if (obsolete != cur_.obsolete) {
        return fail(lineno_, "inconsistent use of #~ within an entry");
    }
    if (word == "msgctxt") {
        if (stage_ != Stage::Start)
            return fail(lineno_, "msgctxt inside an entry: msgstr missing before it");
        cur_.has_msgctxt = true;
        cur_.line = lineno_;
        stage_ = Stage::Context;
        *target = &cur_.msgctxt;
    } else if (word == "msgid") {
        if (stage_ != Stage::Start && stage_ != Stage::Context)
            return fail(lineno_, "msgid inside an entry: msgstr missing before it");
        cur_.line = lineno_;
        stage_ = Stage::Id;
        *target = &cur_.msgid;
    } else if (word == "msgid_plural") {
        if (stage_ != Stage::Id)
            return fail(lineno_, "msgid_plural without msgid just before it");
        cur_.has_plural = true;
        stage_ = Stage::Plural;
        *target = &cur_.msgid_plural;
    } else if (word == "msgstr") {
        if (stage_ == Stage::Plural)
            return fail(lineno_, "msgstr after msgid_plural: msgstr[0] expected");
        if (stage_ != Stage::Id)
            return fail(lineno_, "msgstr without msgid before it");
        stage_ = Stage::Str;
        cur_.msgstr.emplace_back();
        *target = &cur_.msgstr.back();
    } else if (word.substr(0, 7) == "msgstr[") {
        return msgstr_form(word.substr(7), target);
    } else {
        return fail(lineno_, "unknown keyword '" + echoed(word) + "'");
    }
    return true;
}

/* msgstr[N], with index the text after the "[": N must be the next form's number. */
bool Parser::msgstr_form(std::string_view index, std::string **target)
{
    bool plural = stage_ == Stage::Plural || (stage_ == Stage::Str && cur_.has_plural);
    if (!plural)
        return fail(lineno_, "msgstr[N] without msgid_plural before it");
    size_t n = 0, i = 0;
    for (; i < index.size() && index[i] >= '0' && index[i] <= '9' && n < 1000; i++)
        n = n * 10 + static_cast<size_t>(index[i] - '0');
    if (i == 0 || i + 1 != index.size() || index[i] != ']')
        return fail(lineno_, "malformed msgstr[N]");
    if (n != cur_.msgstr.size())
        return fail(lineno_, "msgstr[" + std::to_string(n) + "] where msgstr[" +
                                 std::to_string(cur_.msgstr.size()) + "] was expected");
    stage_ = Stage::Str;
    cur_.msgstr.emplace_back();
    *target = &cur_.msgstr.back();
    return true;
}

/* One or more strings filling the rest of the line, appended to *target. */
bool Parser::strings(std::string_view s, std::string *target)
{
    while (!(s = skip_blanks(s)).empty()) {
        if (s.front() != '"')
            return fail(lineno_, "text after the string: '" + echoed(s) + "'");
        size_t i = 1;
        for (;;) {
            if (i >= s.size())
                return fail(lineno_, "end of line inside a string");
            char c = s[i++];
            if (c == '"')
                break;
            if (c != '\\') {
                target->push_back(c);
                continue;
            }
            if (i >= s.size())
                return fail(lineno_, "end of line inside a string");
            if (!unescape(s, &i, target))
                return fail(lineno_, "invalid escape '\\" + std::string(1, s[i]) + "'");
        }
        s.remove_prefix(i);
    }
    return true;
}

/* The entry is complete: keep it (checking for a duplicate) and start the next. */
bool Parser::finish()
{
    if (!cur_.obsolete) {
        auto key = std::make_pair((cur_.has_msgctxt ? "1" : "0") + cur_.msgctxt, cur_.msgid);
        auto [it, fresh] = seen_.emplace(std::move(key), cur_.line);
        if (!fresh)
            return fail(cur_.line, "duplicate entry; the first one is on line " +
                                       std::to_string(it->second));
    }
    out_->push_back(std::move(cur_));
    cur_ = Message();
    stage_ = Stage::Start;
    target_ = nullptr;
    done_ = first_only_;
    return true;
}

/* Charsets whose text the reader takes as it is. */
bool is_utf8_compatible(std::string_view cs)
{
    for (const char *name : {"UTF-8", "UTF8", "ASCII", "US-ASCII", "ANSI_X3.4-1968", "CHARSET"})
        if (cs.size() == std::char_traits<char>::length(name) &&
            strncasecmp(cs.data(), name, cs.size()) == 0)
            return true;
    return false;
}

/* The line (from 1) that byte offset of text is on. */
unsigned long line_at(std::string_view text, size_t offset)
{
    return 1 + static_cast<unsigned long>(std::count(text.begin(), text.begin() + offset, '\n'));
}

/* text from charset to UTF-8 into *out; false with *err when it cannot be. */
bool to_utf8(std::string_view text, const std::string &charset, unsigned long header_line,
             std::string *out, Error *err)
{
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        *err = {header_line, "unknown charset '" + charset + "' in the header's Content-Type"};
        return false;
    }
    out->assign(text.size() + text.size() / 2 + 16, '\0');
    char *in = const_cast<char *>(text.data()); /* iconv does not write to it */
    size_t inleft = text.size(), done = 0;
    bool ok = true;
    while (inleft > 0) {
        char *o = &(*out)[done];
        size_t outleft = out->size() - done;
        size_t r = iconv(cd, &in, &inleft, &o, &outleft);
        done = out->size() - outleft;
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG && out->size() < SIZE_MAX / 2) {
            out->resize(out->size() * 2);
            continue;
        }
        size_t at = text.size() - inleft;
        *err = {line_at(text, at), "bytes not valid in the charset " + charset};
        ok = false;
        break;
    }
    iconv_close(cd);
    out->resize(done);
    return ok;
}

} // namespace

bool read(std::string_view text, std::vector<Message> *messages, Error *err)
{
    std::vector<Message> first;
    if (!Parser(&first, err, true).run(text))
        return false;
    std::string charset;
    if (!first.empty() && first[0].is_header() && !first[0].msgstr.empty())
        charset = header_charset(first[0].msgstr[0]);
    messages->clear();
    if (charset.empty() || is_utf8_compatible(charset))
        return Parser(messages, err, false).run(text);
    std::string converted;
    if (!to_utf8(text, charset, first[0].line, &converted, err))
        return false;
    return Parser(messages, err, false).run(converted);
}

std::string header_field(std::string_view header, std::string_view name)
{
    while (!header.empty()) {
        size_t end = header.find('\n');
        std::string_view line = header.substr(0, end);
        header.remove_prefix(end == std::string_view::npos ? header.size() : end + 1);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view field = trimmed(line.substr(0, colon));
        if (field.size() == name.size() && strncasecmp(field.data(), name.data(), name.size()) == 0)
            return std::string(trimmed(line.substr(colon + 1)));
    }
    return "";
}

std::string header_charset(std::string_view header)
{
    std::string type = header_field(header, "Content-Type");
    for (size_t i = 0; i + 8 <= type.size(); i++) {
        if (strncasecmp(type.c_str() + i, "charset=", 8) != 0)
            continue;
        size_t end = i + 8;
        while (end < type.size() && type[end] != ';' && !is_blank(type[end]))
            end++;
        return type.substr(i + 8, end - i - 8);
    }
    return "";
}

/* ---- Writing ----------------------------------------------------------- */

Message make_header(const Header &h)
{
    std::string s = "Project-Id-Version: " + h.project + "\n";
    if (h.is_template)
        s += "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\n"
             "Last-Translator: FULL NAME <EMAIL@ADDRESS>\n"
             "Language-Team: LANGUAGE <LL@li.org>\n";
    s += "Language: " + h.language + "\n"
         "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=UTF-8\n"
         "Content-Transfer-Encoding: 8bit\n";
    Message m;
    if (h.is_template)
        m.flags.push_back("fuzzy");
    m.msgstr.push_back(std::move(s));
    return m;
}

namespace {

/*
** The length of the well-formed UTF-8 sequence at s[i] (a byte above 0x7f
** leads it), or 0 when the bytes there are not one.
*/
size_t utf8_length(std::string_view s, size_t i)
{
    unsigned char lead = static_cast<unsigned char>(s[i]);
    size_t n = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    Utf8Fault fault;
    return i + n <= s.size() && utf8_valid(s.data() + i, n, &fault) ? n : 0;
}

/* One byte as an octal escape. */
std::string octal(unsigned char u)
{
    char oct[8];
    snprintf(oct, sizeof oct, "\\%03o", u);
    return oct;
}

/*
** s escaped for the inside of a PO string.  Control bytes, and bytes that
** are not part of well-formed UTF-8, become octal escapes: the file stays
** valid UTF-8 and still reads back to exactly these bytes.
*/
std::string escaped(std::string_view s)
{
    static const char simple[] = "\n\\n\t\\t\r\\r\a\\a\b\\b\f\\f\v\\v\\\\\\\"\\\"";
    std::string r;
    for (size_t i = 0; i < s.size(); i++) {
        const char *e = nullptr;
        for (size_t k = 0; simple[k] != '\0'; k += 3)
            if (s[i] == simple[k])
                e = simple + k + 1;
        unsigned char u = static_cast<unsigned char>(s[i]);
        size_t n = u >= 0x80 ? utf8_length(s, i) : 1;
        if (e != nullptr) {
            r.append(e, 2);
        } else if (u < 0x20 || u == 0x7f || n == 0) {
            r += octal(u);
        } else {
            r.append(s.substr(i, n));
            i += n - 1;
        }
    }
    return r;
}

constexpr size_t WIDTH = 79; /* the columns a written line keeps within */

/*
** The pieces s is written in when it takes more than one line: broken
** after each line end, and between words where a piece would pass the
** width (room is what a piece's escaped text may take).
*/
std::vector<std::string> pieces(std::string_view s, size_t room)
{
    std::vector<std::string> v;
    std::string cur;
    size_t i = 0;
    while (i < s.size()) {
        size_t end = i; /* a word: up to and with the next space or line end */
        while (end < s.size() && s[end] != ' ' && s[end] != '\n')
            end++;
        end = std::min(end + 1, s.size());
        std::string word = escaped(s.substr(i, end - i));
        if (!cur.empty() && cur.size() + word.size() > room)
            v.push_back(std::move(cur)), cur.clear();
        cur += word;
        if (s[end - 1] == '\n')
            v.push_back(std::move(cur)), cur.clear();
        i = end;
    }
    if (!cur.empty())
        v.push_back(std::move(cur));
    return v;
}

/* keyword and its string s as PO lines, each starting with prefix. */
std::string keyword_lines(const std::string &prefix, const std::string &keyword, std::string_view s)
{
    std::string one = prefix + keyword + " \"" + escaped(s) + "\"\n";
    size_t newline = s.find('\n');
    bool inner_line_end = newline != std::string_view::npos && newline + 1 < s.size();
    if (!inner_line_end && one.size() <= WIDTH + 1)
        return one;
    std::string r = prefix + keyword + " \"\"\n";
    for (const std::string &p : pieces(s, WIDTH - prefix.size() - 2))
        r += prefix + "\"" + p + "\"\n";
    return r;
}

/* The references as "#:" lines, as many on a line as fit. */
std::string reference_lines(const std::vector<std::string> &refs)
{
    std::string r, line;
    for (const std::string &ref : refs) {
        if (!line.empty() && line.size() + 1 + ref.size() > WIDTH)
            r += line + "\n", line.clear();
        line += (line.empty() ? "#: " : " ") + ref;
    }
    return line.empty() ? r : r + line + "\n";
}

} // namespace

std::string quote(std::string_view s)
{
    return "\"" + escaped(s) + "\"";
}

std::string write_message(const Message &m)
{
    std::string r;
    for (const std::string &c : m.comments)
        r += c.empty() ? "#\n" : "# " + c + "\n";
    for (const std::string &c : m.extracted)
        r += "#. " + c + "\n";
    r += reference_lines(m.references);
    for (size_t i = 0; i < m.flags.size(); i++)
        r += (i == 0 ? "#, " : ", ") + m.flags[i] + (i + 1 == m.flags.size() ? "\n" : "");
    for (const std::string &p : m.previous)
        r += (m.obsolete ? "#~| " : "#| ") + p + "\n";
    std::string prefix = m.obsolete ? "#~ " : "";
    if (m.has_msgctxt)
        r += keyword_lines(prefix, "msgctxt", m.msgctxt);
    r += keyword_lines(prefix, "msgid", m.msgid);
    if (!m.has_plural)
        return r + keyword_lines(prefix, "msgstr", m.msgstr.empty() ? "" : m.msgstr[0]);
    r += keyword_lines(prefix, "msgid_plural", m.msgid_plural);
    for (size_t i = 0; i < std::max<size_t>(m.msgstr.size(), 1); i++)
        r += keyword_lines(prefix, "msgstr[" + std::to_string(i) + "]",
                           i < m.msgstr.size() ? m.msgstr[i] : "");
    return r;
}

std::string write_file(const std::vector<Message> &messages)
{
    std::string r;
    for (size_t i = 0; i < messages.size(); i++)
        r += (i == 0 ? "" : "\n") + write_message(messages[i]);
    return r;
}

} // namespace zocat::po
