// SPDX-License-Identifier: MIT
// The PO reader and writer (see po.h).
#include "po.h"

#include <errno.h>
#include <iconv.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <initializer_list>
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

/* Charsets whose texts are ASCII, and the names that mean UTF-8 (CHARSET is a template's placeholder). */
bool is_one_of(std::string_view cs, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (cs.size() == std::char_traits<char>::length(name) &&
            strncasecmp(cs.data(), name, cs.size()) == 0)
            return true;
    return false;
}

/*
** How the texts of a file become UTF-8.  A file in UTF-8 (or one that
** declares no charset, or the placeholder CHARSET) has its texts checked
** as UTF-8, one in ASCII as ASCII; any other charset is converted with
** iconv, text by text, once its escapes are decoded into bytes of that
** charset.
*/
class Codec {
public:
    Codec() = default;
    Codec(const Codec &) = delete;
    Codec &operator=(const Codec &) = delete;
    ~Codec()
    {
        if (converts())
            iconv_close(cd_);
    }

    /* Set up for charset; false when iconv does not know it. */
    bool open(const std::string &charset)
    {
        name_ = charset.empty() || is_one_of(charset, {"CHARSET"}) ? "UTF-8" : charset;
        if (is_one_of(name_, {"UTF-8", "UTF8"}))
            return true;
        if (is_one_of(name_, {"ASCII", "US-ASCII", "ANSI_X3.4-1968"})) {
            ascii_ = true;
            return true;
        }
        cd_ = iconv_open("UTF-8", name_.c_str());
        if (!converts())
            return false;
        for (int b = 1; b < 0x80; b++) { /* which ASCII bytes the charset reads otherwise */
            std::string one(1, static_cast<char>(b)), out;
            size_t at;
            if (!to_utf8(one, &out, &at) || out.empty())
                alone_.push_back(one[0]); /* a shift of a stateful charset, say */
            else if (out != one)
                changed_.push_back(one[0]);
        }
        return true;
    }

    bool converts() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    const std::string &name() const { return name_; }

    /*
    ** The length of the character that starts with the byte s[i] (above
    ** 0x7f) in a converted charset, so that a byte of it that looks like
    ** a quote or a backslash (as in Shift_JIS) is taken as part of it; 1
    ** when the bytes there are no character (the conversion reports them).
    */
    size_t char_length(std::string_view s, size_t i)
    {
        char buf[16];
        for (size_t n = 1; n <= 4 && i + n <= s.size(); n++) {
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            char *in = const_cast<char *>(s.data() + i), *o = buf; /* iconv does not write to in */
            size_t inleft = n, outleft = sizeof buf;
            if (iconv(cd_, &in, &inleft, &o, &outleft) != static_cast<size_t>(-1) && inleft == 0)
                return n;
            if (errno != EINVAL)
                break;
        }
        return 1;
    }

    /*
    ** text as UTF-8 in *out; false, with the offset of the first byte that
    ** is not valid in the charset in *at, when it cannot be.
    */
    bool to_utf8(const std::string &text, std::string *out, size_t *at)
    {
        if (!converts()) {
            Utf8Fault f{0, nullptr};
            if (ascii_) {
                f.offset = static_cast<size_t>(
                    std::find_if(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; }) -
                    text.begin());
                if (f.offset == text.size())
                    return true;
            } else if (utf8_valid(text.data(), text.size(), &f)) {
                return true;
            }
            *at = f.offset;
            return false;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out->assign(text.size() * 2 + 16, '\0');
        char *in = const_cast<char *>(text.data()); /* iconv does not write to it */
        size_t inleft = text.size(), done = 0;
        for (;;) {
            char *o = &(*out)[done];
            size_t outleft = out->size() - done;
            /* The last call, without input, ends a stateful charset's shift state. */
            bool flush = inleft == 0;
            size_t r = flush ? iconv(cd_, nullptr, nullptr, &o, &outleft)
                             : iconv(cd_, &in, &inleft, &o, &outleft);
            done = out->size() - outleft;
            if (r != static_cast<size_t>(-1)) {
                if (flush)
                    break;
                continue;
            }
            if (errno == E2BIG && out->size() < SIZE_MAX / 4) {
                out->resize(out->size() * 2);
                continue;
            }
            *at = text.size() - inleft;
            return false;
        }
        out->resize(done);
        return true;
    }

    /*
    ** Whether text, which the program spells, is to be taken byte for byte:
    ** ASCII bytes only, none of which the charset needs in company (as a
    ** stateful one needs its shifts).
    */
    bool kept_as_spelt(const std::string &text) const
    {
        for (char c : text)
            if ((c & 0x80) != 0 || alone_.find(c) != std::string::npos)
                return false;
        return true;
    }

    /*
    ** The offset of the first ASCII byte of text, standing as a character
    ** of its own, that the charset reads as another character ('\\' and '~'
    ** in Shift_JIS), or npos.
    */
    size_t changed_ascii(const std::string &text)
    {
        for (size_t i = 0; i < text.size();) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0x80) {
                i += char_length(text, i);
                continue;
            }
            if (changed_.find(static_cast<char>(c)) != std::string::npos)
                return i;
            i++;
        }
        return std::string::npos;
    }

private:
    std::string name_;
    std::string changed_, alone_; /* ASCII bytes read as other characters, or not alone */
    bool ascii_ = false;
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

/* Which text of an entry a string belongs to: msgctxt, msgid, msgid_plural, msgstr[N] (3 + N). */
enum { CONTEXT = 0, ID = 1, PLURAL = 2, STR = 3 };

/*
** The reader of one text.  Lines go in one by one; an entry is complete
** when the next one starts (a comment or msgctxt/msgid after its msgstr)
** or at the end of the text.
*/
class Parser {
public:
    Parser(std::vector<Message> *out, Error *err, Codec *codec)
        : out_(out), err_(err), codec_(codec) {}

    /* Read all of text; false on an error. */
    bool run(std::string_view text);

private:
    bool line(std::string_view s);
    bool comment(std::string_view s);
    bool keyword_line(std::string_view s, bool obsolete);
    bool keyword(std::string_view word, bool obsolete, std::string **target);
    bool msgstr_form(std::string_view index, std::string **target);
    bool strings(std::string_view s, std::string *target);
    void to_utf8();
    unsigned long line_of(int id, size_t at) const;
    bool finish();
    bool fail(unsigned long line, std::string text);

    std::vector<Message> *out_;
    Error *err_;
    Codec *codec_;
    unsigned long lineno_ = 0;
    Message cur_;                /* the entry being read */
    Stage stage_ = Stage::Start;
    std::string *target_ = nullptr; /* the string that continuation lines extend */
    int target_id_ = 0;             /* which text target_ is (CONTEXT, ...) */
    /* Where the strings of cur_'s texts start: text, offset in it, line. */
    struct Piece {
        int text;
        size_t offset;
        unsigned long line;
    };
    std::vector<Piece> pieces_;
    std::map<std::pair<std::string, std::string>, unsigned long> seen_; /* entry: its line */
};

bool Parser::fail(unsigned long line, std::string text)
{
    err_->line = line;
    err_->text = std::move(text);
    return false;
}

/*
** The line end of text: LF, with any CRs before it dropped (CR LF files),
** or CR in a file without a single LF.
*/
char line_end(std::string_view text)
{
    return text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos
               ? '\r'
               : '\n';
}

bool Parser::run(std::string_view text)
{
    char eol = line_end(text);
    while (!text.empty()) {
        size_t end = text.find(eol);
        std::string_view s = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        lineno_++;
        while (!s.empty() && s.back() == '\r')
            s.remove_suffix(1); /* CR LF line ends, and stray CRs before them */
        if (!line(s))
            return false;
    }
    if (stage_ == Stage::Start)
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
    target_ = target;
    target_id_ = target == &cur_.msgctxt ? CONTEXT
                 : target == &cur_.msgid ? ID
                 : target == &cur_.msgid_plural
                     ? PLURAL
                     : STR + static_cast<int>(cur_.msgstr.size() - 1);
    std::string_view rest = skip_blanks(s.substr(end));
    if (rest.empty())
        return fail(lineno_, "keyword without a string");
    return strings(rest, target);
}

/* Apply a keyword to the entry; *target is the string it starts. */
bool Parser::keyword(std::string_view word, bool obsolete, std::string **target)
{
    bool starts = word == "msgctxt" || word == "msgid";
    if (starts && stage_ == Stage::Str && !finish())
        return false;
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
        cur_.msgstr_line = lineno_;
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
    if (n == 0)
        cur_.msgstr_line = lineno_;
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
        if (pieces_.empty() || pieces_.back().text != target_id_ || pieces_.back().line != lineno_)
            pieces_.push_back({target_id_, target->size(), lineno_});
        size_t i = 1;
        for (;;) {
            if (i >= s.size())
                return fail(lineno_, "end of line inside a string");
            char c = s[i++];
            if (c == '"')
                break;
            if ((c & 0x80) != 0 && codec_->converts()) { /* a character of the file's charset, whole */
                size_t n = codec_->char_length(s, i - 1);
                target->append(s.substr(i - 1, n));
                i += n - 1;
                continue;
            }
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

/*
** The texts of the entry in UTF-8.  A text that is not valid in the
** file's charset stays as it is and makes the entry's fault, with the line
** of its first bad byte; a comment that is not is kept as it is.
*/
void Parser::to_utf8()
{
    std::vector<std::pair<int, std::string *>> texts = {{CONTEXT, &cur_.msgctxt}, {ID, &cur_.msgid},
                                                        {PLURAL, &cur_.msgid_plural}};
    for (size_t n = 0; n < cur_.msgstr.size(); n++)
        texts.emplace_back(STR + static_cast<int>(n), &cur_.msgstr[n]);
    std::string out;
    size_t at = 0;
    auto set_fault = [&](int id, std::string why) {
        if (!cur_.fault.empty())
            return;
        cur_.fault = std::move(why);
        cur_.fault_line = line_of(id, at);
    };
    for (const auto &[id, text] : texts) {
        bool spelt = id == CONTEXT || id == ID || id == PLURAL; /* texts the program spells */
        const char *word = id == CONTEXT ? "msgctxt" : id == ID ? "msgid" : "msgid_plural";
        if (id != PLURAL && (at = text->find('\x04')) != std::string::npos)
            set_fault(id, std::string("its ") + word + " holds the byte \\004, which lookups " +
                              "take for the end of a context");
        if (spelt && codec_->converts() && codec_->kept_as_spelt(*text))
            continue;
        if (codec_->to_utf8(*text, &out, &at)) {
            if (spelt && codec_->converts() && (at = codec_->changed_ascii(*text)) != std::string::npos)
                set_fault(id, std::string("its ") + word + " holds " + shown(text->substr(at, 1)) +
                                  ", which the charset " + codec_->name() +
                                  " reads as another character: the program's key would not " +
                                  "match (write the file in UTF-8)");
            if (codec_->converts())
                text->swap(out);
            continue;
        }
        set_fault(id, "bytes not valid in the charset " + codec_->name());
    }
    if (!codec_->converts())
        return;
    for (auto *v : {&cur_.comments, &cur_.extracted, &cur_.references, &cur_.flags, &cur_.previous})
        for (std::string &c : *v)
            if (codec_->to_utf8(c, &out, &at))
                c.swap(out);
}

/* The line of the string of text id (CONTEXT, ...) that holds its byte at offset at. */
unsigned long Parser::line_of(int id, size_t at) const
{
    unsigned long line = cur_.line;
    for (const Piece &p : pieces_)
        if (p.text == id && p.offset <= at)
            line = p.line;
    return line;
}

/* The entry is complete: keep it (checking for a duplicate) and start the next. */
bool Parser::finish()
{
    to_utf8();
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
    pieces_.clear();
    return true;
}

/*
** The charset that the header entry (empty msgid, no msgctxt, not
** obsolete) declares, wherever it stands, and the line of its msgid; ""
** when there is none.  A quick look at the lines, before the file is read
** for real: a charset such as Shift_JIS can only be read once known.
*/
std::string find_charset(std::string_view text, unsigned long *header_line)
{
    enum { NONE, ID, STR } state = NONE; /* in the header's msgid, in its msgstr */
    bool context = false;                /* a msgctxt since the last msgid */
    std::string header;
    char eol = line_end(text);
    unsigned long lineno = 0;
    auto starts = [](std::string_view s, std::string_view word) {
        return s.substr(0, word.size()) == word &&
               (s.size() == word.size() || is_blank(s[word.size()]) || s[word.size()] == '"');
    };
    while (!text.empty()) {
        size_t end = text.find(eol);
        std::string_view s = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        lineno++;
        if (state == STR && !s.empty() && s.front() == '"') {
            header += s;
            continue;
        }
        if (state == STR)
            break;
        if (state == ID && !s.empty() && s.front() == '"') {
            if (s != "\"\"")
                state = NONE; /* the msgid goes on: not empty */
        } else if (state == ID && starts(s, "msgstr")) {
            state = STR;
            header = s.substr(6);
        } else if (starts(s, "msgid")) {
            state = !context && trimmed(s.substr(5)) == "\"\"" ? ID : NONE;
            *header_line = lineno;
            context = false;
        } else if (starts(s, "msgctxt")) {
            context = true;
            state = NONE;
        } else if (!s.empty()) {
            state = NONE;
        }
    }
    if (state != STR)
        return "";
    /* Its strings' contents, their escapes decoded. */
    std::string fields;
    for (size_t i = 0; i < header.size();) {
        char c = header[i++];
        if (c == '\\' && i < header.size()) {
            if (!unescape(header, &i, &fields))
                i++;
        } else if (c != '"') {
            fields += c;
        }
    }
    return header_charset(fields);
}

} // namespace

bool read(std::string_view text, std::vector<Message> *messages, Error *err)
{
    if (text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3); /* a byte order mark some editors write */
    unsigned long header_line = 0;
    std::string charset = find_charset(text, &header_line);
    Codec codec;
    if (!codec.open(charset)) {
        *err = {header_line, "unknown charset '" + charset + "' in the header's Content-Type"};
        return false;
    }
    messages->clear();
    return Parser(messages, err, &codec).run(text);
}

bool looks_like_po(std::string_view text)
{
    if (text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3);
    char eol = line_end(text);
    while (!text.empty()) {
        size_t end = text.find(eol);
        std::string_view s = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (s.empty() || s.front() == '#')
            continue;
        for (std::string_view word : {"msgid", "msgctxt"})
            if (s.substr(0, word.size()) == word && s.size() > word.size() &&
                (is_blank(s[word.size()]) || s[word.size()] == '"'))
                return s.back() == '"'; /* a keyword's string, not a line "msgid x=y" */
        return false;
    }
    return false;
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
        r += c.empty() ? "#.\n" : "#. " + c + "\n";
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
