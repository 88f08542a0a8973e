// SPDX-License-Identifier: MIT
// The PO reader and writer: every construct of the format read from small
// texts, the errors with their lines, charsets, escaping and folding, and
// written files read back to the same entries.
#include <gtest/gtest.h>


#include <string>
#include <vector>

#include "charset.h"
#include "po.h"

using namespace std::string_literals;
using zocat::po::Message;

namespace {

// One entry in a line of text, for comparing what was read with a table.
std::string describe(const Message &m)
{
    // The line number comes first and ends at the first space, so a caller can cut it off and
    // compare entries without their position: "L4 id=k str=x" becomes " id=k str=x". The fields
    // follow in a fixed order of this function, not in the order of the file. Faults are not
    // shown; a test that needs them adds them itself.
    std::string s = "L" + std::to_string(m.line);
    if (m.obsolete)
        s += " obsolete";
    // Tested by the flag and not by the text, so that an empty context (" ctxt=" with nothing
    // after it) differs from no context at all, which prints nothing. The reader keeps these two
    // apart as different keys.
    if (m.has_msgctxt)
        s += " ctxt=" + m.msgctxt;
    s += " id=" + m.msgid;
    if (m.has_plural)
        s += " plural=" + m.msgid_plural;
    // Plural forms come out as one " str=" each in index order, so a form that is missing or out
    // of place changes the text.
    for (const std::string &t : m.msgstr)
        s += " str=" + t;
    for (const std::string &f : m.flags)
        s += " ," + f;
    for (const std::string &r : m.references)
        s += " :" + r;
    // An empty comment line still leaves its mark: the two lines "# translator" and "#" give "
    // #translator #".
    for (const std::string &c : m.comments)
        s += " #" + c;
    for (const std::string &c : m.extracted)
        s += " #." + c;
    for (const std::string &c : m.previous)
        s += " #|" + c;
    return s;
}

// Keeps the order of the entries, so that comparing the result with a table checks their number
// and order as well as their contents.
std::vector<std::string> describe_all(const std::vector<Message> &v)
{
    std::vector<std::string> d;
    for (const Message &m : v)
        d.push_back(describe(m));
    return d;
}

std::vector<Message> read_ok(const std::string &text)
{
    std::vector<Message> v;
    zocat::po::Error err;
    // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns a
    // value. After a failed read the caller goes on with whatever v holds, so a test that indexes
    // the result has to assert its size first.
    EXPECT_TRUE(zocat::po::read(text, &v, &err)) << err.line << ": " << err.text << "\n" << text;
    return v;
}

// ---- Reading --------------------------------------------------------------

TEST(ZocatPoRead, EveryConstruct)
{
    static const struct {
        const char *what, *text;
        std::vector<std::string> want;
    } cases[] = {
        {"plain entries", "msgid \"Open\"\nmsgstr \"Öffnen\"\n\nmsgid \"Close\"\nmsgstr \"\"\n",
         {"L1 id=Open str=Öffnen", "L4 id=Close str="}},
        {"entries need no blank line between them", "msgid \"a\"\nmsgstr \"1\"\nmsgid \"b\"\nmsgstr \"2\"\n",
         {"L1 id=a str=1", "L3 id=b str=2"}},
        {"comments of every kind",
         "# translator\n#\n#. extracted\n#: a.c:1 b.c:22\n#: c.c:3\n#, fuzzy, c-format\n"
         "#| msgid \"Old\"\nmsgid \"New\"\nmsgstr \"Neu\"\n",
         {"L8 id=New str=Neu ,fuzzy ,c-format :a.c:1 :b.c:22 :c.c:3 #translator # #.extracted "
          "#|msgid \"Old\""}},
        {"multi-line strings", "msgid \"\"\n\"Line one\\n\"\n\"Line two\"\nmsgstr \"\"\n  \"Zeile\"\t\"n\"\n",
         {"L1 id=Line one\nLine two str=Zeilen"}},
        {"msgctxt, also empty", "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"x\"\n\nmsgctxt \"\"\nmsgid \"Open\"\nmsgstr \"y\"\n",
         {"L2 ctxt=menu id=Open str=x", "L6 ctxt= id=Open str=y"}},
        {"plural forms", "msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n",
         {"L1 id=%d file plural=%d files str=%d Datei str=%d Dateien"}},
        {"obsolete entries and their previous msgid",
         "msgid \"a\"\nmsgstr \"b\"\n\n#~| msgid \"older\"\n#~ msgid \"old\"\n#~ msgstr \"\"\n#~ \"alt\"\n",
         {"L1 id=a str=b", "L5 obsolete id=old str=alt #|msgid \"older\""}},
        {"the header", "# title\nmsgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\nmsgid \"x\"\nmsgstr \"y\"\n",
         {"L2 id= str=Language: de\n #title", "L6 id=x str=y"}},
        {"CR LF line ends, indentation, no space after the keyword",
         "  msgid \"a\"\r\n\tmsgstr\"b\"\r\n", {"L1 id=a str=b"}},
        {"stray CRs before a line end are part of it", "#. x\r\r\nmsgid \"a\"\r\r\nmsgstr \"b\"\r\n",
         {"L2 id=a str=b #.x"}},
        {"a byte order mark", "\xef\xbb\xbfmsgid \"a\"\nmsgstr \"b\"\n", {"L1 id=a str=b"}},
        {"CR line ends in a file without LF", "# c\rmsgid \"a\"\r\rmsgstr \"b\"\rmsgid \"c\\r\"\rmsgstr \"d\"",
         {"L2 id=a str=b #c", "L5 id=c\r str=d"}},
        {"a raw CR inside a string of an LF file", "msgid \"a\rb\"\nmsgstr \"c\"\n", {"L1 id=a\rb str=c"}},
        {"comments after the last entry belong to none", "msgid \"a\"\nmsgstr \"b\"\n# trailing\n",
         {"L1 id=a str=b"}},
        {"an empty file", "", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe_all(read_ok(c.text)), c.want) << c.what;
}

TEST(ZocatPoRead, FlagsAndHeader)
{
    // The flags are written without a space after the comma, which must split them all the same.
    // The query for "c" shows that has_flag compares whole names: "c-format" only starts with it.
    std::vector<Message> v = read_ok("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                     "#, fuzzy,c-format\nmsgid \"a\"\nmsgstr \"b\"\n");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_TRUE(v[0].is_header());
    EXPECT_FALSE(v[1].is_header());
    EXPECT_TRUE(v[1].fuzzy());
    EXPECT_TRUE(v[1].has_flag("c-format"));
    EXPECT_FALSE(v[1].has_flag("c"));
}

TEST(ZocatPoRead, Escapes)
{
    static const struct {
        const char *po; // inside the quotes
        // A std::string and not a char pointer, because one result is a single zero byte, at which
        // a C string would already end. That case is octal 400 = 256, whose low eight bits are 0;
        // likewise hex 414243 keeps only 0x43, the letter C. In "\\0101" the escape takes 010, a
        // backspace, and leaves the "1" as text.
        std::string bytes;
    } cases[] = {
        {"\\n\\t\\r\\a\\b\\f\\v", "\n\t\r\a\b\f\v"},
        {"\\\\ \\\"", "\\ \""},
        {"\\303\\226", "\xc3\x96"},
        {"\\1x", "\001x"},
        {"\\0101", "\0101"},     // three octal digits at most
        {"\\x41\\x4a", "AJ"},
        {"\\x414243", "C"},      // every hex digit, the low eight bits kept
        {"\\400", "\0"s},        // octal beyond a byte: its low eight bits too
        {"a'b?c", "a'b?c"},
    };
    for (const auto &c : cases) {
        // The entry has no header before it, so its bytes are judged as UTF-8. The s suffix makes
        // the first piece a std::string, without which two char pointers would be added.
        std::vector<Message> v = read_ok("msgid \"k\"\nmsgstr \""s + c.po + "\"\n");
        ASSERT_EQ(v.size(), 1u) << c.po;
        EXPECT_EQ(v[0].msgstr[0], c.bytes) << c.po;
    }
}

TEST(ZocatPoRead, ErrorsGiveTheirLine)
{
    // A fault in a string or a keyword is reported on its own line, but an entry that ends without
    // msgstr on the line of its last keyword, even with blank lines after it. A duplicate gives
    // the line of the second msgid and names the first one's in the text: 4 and 1 in the case
    // here.
    static const struct {
        const char *text;
        unsigned long line;
        const char *error;
    } cases[] = {
        {"msgid \"a\"\nmsgstr \"b\n", 2, "end of line inside a string"},
        {"msgid \"a\"\nmsgstr \"b\\\n", 2, "end of line inside a string"},
        {"msgid \"a\"\nmsgstr \"\\?\"\n", 2, "invalid escape '\\?'"},
        {"msgid \"a\"\nmsgstr \"\\'\"\n", 2, "invalid escape '\\''"},
        {"msgid \"a\"\nmsgstr \"\\x\"\n", 2, "invalid escape '\\x'"},
        {"msgid \"a\"\nmsgstr \"\\u00e9\"\n", 2, "invalid escape '\\u'"},
        {"msgid \"a\"\nmsgstr \"b\" x\n", 2, "text after the string: 'x'"},
        {"msgid \"a\"\n", 1, "entry without msgstr"},
        {"msgctxt \"c\"\n\n", 1, "entry without msgstr"},
        {"\n\nmsgid \"a\"\nmsgid \"b\"\nmsgstr \"\"\n", 4, "msgid inside an entry: msgstr missing before it"},
        {"msgid \"a\"\n# c\nmsgstr \"b\"\n", 2, "comment inside an entry, before its msgstr"},
        {"msgstr \"b\"\n", 1, "msgstr without msgid before it"},
        {"\"b\"\n", 1, "string without a keyword before it"},
        {"msgid\nmsgstr \"\"\n", 1, "keyword without a string"},
        {"msgid \"a\"\nmsgtxt \"b\"\n", 2, "unknown keyword 'msgtxt'"},
        {"msgid \"a\"\nmsgstr[0] \"b\"\n", 2, "msgstr[N] without msgid_plural before it"},
        {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr \"b\"\n", 3, "msgstr after msgid_plural: msgstr[0] expected"},
        {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"b\"\n", 3, "msgstr[1] where msgstr[0] was expected"},
        {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\nmsgstr[0] \"c\"\n", 4,
         "msgstr[0] where msgstr[1] was expected"},
        {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[x] \"b\"\n", 3, "malformed msgstr[N]"},
        {"msgid \"a\"\nmsgstr \"b\"\nmsgid_plural \"c\"\n", 3, "msgid_plural without msgid just before it"},
        {"#~ msgid \"a\"\nmsgstr \"b\"\n", 2, "inconsistent use of #~ within an entry"},
        {"msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"a\"\nmsgstr \"c\"\n", 4,
         "duplicate entry; the first one is on line 1"},
        {"msgid \"a\"\nmsgstr \"b\"\nmsgid \"c\"\nmsgstr \"d\"\ngarbage\n", 5, "unknown keyword 'garbage'"},
    };
    for (const auto &c : cases) {
        // New for each case, so that a line or text left from the case before can't make this one
        // pass. The whole error text is compared, so a change of wording in the reader has to be
        // made in the table too.
        std::vector<Message> v;
        zocat::po::Error err;
        EXPECT_FALSE(zocat::po::read(c.text, &v, &err)) << c.text;
        EXPECT_EQ(err.line, c.line) << c.text;
        EXPECT_EQ(err.text, c.error) << c.text;
    }
}

TEST(ZocatPoRead, DuplicatesDifferInContextOrObsolescence)
{
    // All four entries have the msgid "a": without a context, with the context "c", with an empty
    // context, and obsolete. A size of 4 shows that none was merged or dropped, and read_ok that
    // none was refused as a duplicate.
    EXPECT_EQ(read_ok("msgid \"a\"\nmsgstr \"1\"\nmsgctxt \"c\"\nmsgid \"a\"\nmsgstr \"2\"\n"
                      "msgctxt \"\"\nmsgid \"a\"\nmsgstr \"3\"\n#~ msgid \"a\"\n#~ msgstr \"4\"\n")
                  .size(),
              4u);
}

// ---- Charsets ---------------------------------------------------------------

std::string header_for(const std::string &charset)
{
    return "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + charset + "\\n\"\n\n";
}

TEST(ZocatPoRead, CharsetsAreConvertedToUtf8)
{
    static const struct {
        const char *charset;
        // The literals are split after a hex escape because C++ takes as many hex digits as
        // follow: in "\xd6" "ffnen" the two f's would otherwise belong to the escape.
        std::string bytes, utf8;
    } cases[] = {
        {"ISO-8859-1", "\xd6" "ffnen", "\xc3\x96" "ffnen"},
        {"iso-8859-15", "\xa4", "\xe2\x82\xac"},
        {"UTF-8", "\xc3\x96", "\xc3\x96"},
        {"CHARSET", "plain", "plain"}, // a template's placeholder: taken as it is
        // 0x5c, a backslash in ASCII, is the second byte of this character:
        // the file must be converted before its strings are read.
        {"SHIFT_JIS", "\x95\x5c", "\xe8\xa1\xa8"},
    };
    for (const auto &c : cases) {
        // Rows whose bytes are the same before and after need no conversion and are tried
        // everywhere. The others are passed over, with a message, where iconv lacks the charset,
        // so that the test doesn't depend on the system's set of converters.
        if (c.bytes != c.utf8 && !have_charset(c.charset)) {
            printf("charset %s not installed: not tried\n", c.charset);
            continue;
        }
        std::vector<Message> v = read_ok(header_for(c.charset) + "# c\xd6\nmsgid \"k\"\nmsgstr \"" + c.bytes + "\"\n");
        ASSERT_EQ(v.size(), 2u) << c.charset;
        EXPECT_EQ(v[1].msgstr[0], c.utf8) << c.charset;
        EXPECT_EQ(v[1].line, 5u) << c.charset;
    }
}

// Escapes are bytes of the file's charset, decoded before the conversion;
// the header counts wherever it stands; bad bytes in a text make a fault
// of its entry, with the line of the first one, but none in a comment.
TEST(ZocatPoRead, CharsetsAsGettextReadsThem)
{
    static const struct {
        const char *what, *charset; // the charset iconv needs, or null
        std::string text;
        std::vector<std::string> want; // describe() of each entry, its fault after a "!"
    } cases[] = {
        {"octal escapes are ISO-8859-1 bytes", "ISO-8859-1",
         header_for("ISO-8859-1") + "msgid \"k\"\nmsgstr \"Gr\\374\\337e \\xe0\"\n",
         {"L1 id= str=Content-Type: text/plain; charset=ISO-8859-1\n", "L4 id=k str=Grüße à"}},
        {"the header after obsolete entries", "ISO-8859-1",
         "#~ msgid \"old\"\n#~ msgstr \"\xe4lt\"\n\n" + header_for("ISO-8859-1") +
             "# caf\xe9\nmsgid \"\xd6\"\nmsgstr \"\\326\"\n",
         {"L1 obsolete id=old str=ält", "L4 id= str=Content-Type: text/plain; charset=ISO-8859-1\n",
          "L8 id=Ö str=Ö #café"}},
        {"escapes make a Shift_JIS character, whose second byte is a backslash", "SHIFT_JIS",
         header_for("SHIFT_JIS") + "msgid \"k\"\nmsgstr \"\\225\\134 \x95\x5c\"\n",
         {"L1 id= str=Content-Type: text/plain; charset=SHIFT_JIS\n", "L4 id=k str=表 表"}},
        {"a byte that is no Shift_JIS character", "SHIFT_JIS",
         header_for("SHIFT_JIS") + "msgid \"k\"\nmsgstr \"\"\n\"ok\"\n\"\xa0\"\n\nmsgid \"n\"\nmsgstr \"x\"\n",
         {"L1 id= str=Content-Type: text/plain; charset=SHIFT_JIS\n",
          "L4 id=k str=ok\xa0 !7 bytes not valid in the charset SHIFT_JIS", "L9 id=n str=x"}},
        {"UTF-8 is checked: texts, not comments", nullptr,
         header_for("UTF-8") + "# bad \xff comment\nmsgid \"k\"\nmsgstr \"\"\n\"ok \\303\"\n\"\\251 \xc3\"\n",
         {"L1 id= str=Content-Type: text/plain; charset=UTF-8\n",
          "L5 id=k str=ok \xc3\xa9 \xc3 #bad \xff comment !8 bytes not valid in the charset UTF-8"}},
        {"an escape that is no UTF-8", nullptr, header_for("utf-8") + "msgid \"k\\377\"\nmsgstr \"v\"\n",
         {"L1 id= str=Content-Type: text/plain; charset=utf-8\n",
          "L4 id=k\xff str=v !4 bytes not valid in the charset utf-8"}},
        {"no header: UTF-8", nullptr, "msgid \"\xc3\xa9\"\nmsgstr \"\xe9\"\n",
         {"L1 id=\xc3\xa9 str=\xe9 !2 bytes not valid in the charset UTF-8"}},
        {"ASCII", nullptr, header_for("ASCII") + "msgid \"k\"\nmsgstr \"\xc3\xa9\"\n",
         {"L1 id= str=Content-Type: text/plain; charset=ASCII\n",
          "L4 id=k str=\xc3\xa9 !5 bytes not valid in the charset ASCII"}},
        {"escapes in the header are read as in any string", "ISO-8859-1",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=\\x49SO-8859-1\\n\"\n\nmsgid \"k\"\nmsgstr \"\\374\"\n",
         {"L1 id= str=Content-Type: text/plain; charset=ISO-8859-1\n", "L4 id=k str=ü"}},
        {"a msgid \"\" with a context is no header", nullptr,
         "msgctxt \"c\"\nmsgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
         "msgid \"k\"\nmsgstr \"\xc3\xa9\"\n",
         {"L2 ctxt=c id= str=Content-Type: text/plain; charset=ISO-8859-1\n", "L5 id=k str=\xc3\xa9"}},
    };
    for (const auto &c : cases) {
        if (c.charset != nullptr && !have_charset(c.charset)) {
            printf("charset %s not installed: \"%s\" not tried\n", c.charset, c.what);
            continue;
        }
        std::vector<std::string> got;
        // A fault doesn't make read fail, so read_ok passes and the fault has to be looked for in
        // the entry. Since it is added only where there is one, a row without "!" also checks that
        // its entry has none.
        for (const Message &m : read_ok(c.text))
            got.push_back(describe(m) + (m.fault.empty() ? "" : " !" + std::to_string(m.fault_line) + " " + m.fault));
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(ZocatPoRead, UnknownCharset)
{
    std::vector<Message> v;
    zocat::po::Error err;
    EXPECT_FALSE(zocat::po::read("#~ msgid \"a\"\n#~ msgstr \"b\"\n" + header_for("NO-SUCH-CHARSET"), &v, &err));
    EXPECT_EQ(err.line, 3u);
    EXPECT_EQ(err.text, "unknown charset 'NO-SUCH-CHARSET' in the header's Content-Type");
}

// A PO file is known by its first line that is neither blank nor a
// comment: a msgid or msgctxt keyword with its string.  No catalogue line
// that the loader takes looks so.
TEST(ZocatPoRead, APoFileIsKnownByItsContent)
{
    // The keyword alone doesn't decide. In msgid "x"=y something follows the closing quote, which
    // makes it a catalogue line, and "msgids" is a longer word. A file with nothing but comments
    // has no line to judge by and is not taken for PO.
    static const struct {
        const char *what;
        std::string text;
        bool po;
    } cases[] = {
        {"a header first", "msgid \"\"\nmsgstr \"\"\n", true},
        {"comments and blank lines first", "# Translation\n#, fuzzy\n\n  msgid \"\"\nmsgstr \"\"\n", true},
        {"a context first", "msgctxt \"m\"\nmsgid \"a\"\nmsgstr \"b\"\n", true},
        {"no space before the string", "msgid\"a\"\nmsgstr\"b\"\n", true},
        {"after a byte order mark", "\xef\xbb\xbfmsgid \"\"\nmsgstr \"\"\n", true},
        {"CR line ends", "# c\rmsgid \"\"\rmsgstr \"\"\r", true},
        {"a plain catalogue", "# c\nOpen=Auf\n", false},
        {"a plain key that starts with msgid", "msgid \"x\"=y\n", false},
        {"a key msgids", "msgids=x\n", false},
        {"empty", "", false},
        {"only comments", "# msgid \"x\"\n", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zocat::po::looks_like_po(c.text), c.po) << c.what;
}

// The texts a program spells are its own bytes: 0x04 in a msgctxt or
// msgid is a fault with the line of its string; an ASCII msgid is kept
// byte for byte in a charset that reads '\\' and '~' otherwise.
TEST(ZocatPoRead, KeysAreTheProgramsBytes)
{
    std::vector<Message> v;
    zocat::po::Error err;
    ASSERT_TRUE(zocat::po::read("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                "msgid \"a\"\n\"\\004b\"\nmsgstr \"x\"\n\n"
                                "msgctxt \"\\x04\"\nmsgid \"c\"\nmsgstr \"y\"\n", &v, &err))
        << err.text;
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1].fault, "its msgid holds the byte \\004, which lookups take for the end of a context");
    EXPECT_EQ(v[1].fault_line, 5u);
    EXPECT_EQ(v[2].fault, "its msgctxt holds the byte \\004, which lookups take for the end of a context");
    EXPECT_EQ(v[2].fault_line, 8u);
    EXPECT_EQ(v[2].msgstr_line, 10u);
    if (!have_charset("SHIFT_JIS"))
        GTEST_SKIP() << "no Shift_JIS in iconv here";
    // Uses v again, still holding three entries from the read above. The size of 2 expected next
    // therefore also requires that read replaces the old contents and doesn't append to them.
    ASSERT_TRUE(zocat::po::read("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=Shift_JIS\\n\"\n\n"
                                "msgid \"~\\\\\"\nmsgstr \"~\\\\\"\n", &v, &err))
        << err.text;
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].msgid, "~\\");
    // The msgstr is converted: in Shift_JIS 0x7e is the overline U+203E and 0x5c the yen sign
    // U+00A5. The msgid of the same two bytes must stay as it is, or a lookup with the program's
    // own "~\\" would not find the entry.
    EXPECT_EQ(v[1].msgstr[0], "\xe2\x80\xbe\xc2\xa5");
    EXPECT_EQ(v[1].fault, "");
}

TEST(ZocatPoHeader, Fields)
{
    // Field names match without regard to case ("language"), blanks around a value are cut off,
    // and a line without a colon is passed over. The charset ends at the next semicolon, so "; x"
    // is not part of it. A missing field or charset gives an empty string.
    const std::string h = "Project-Id-Version: app 1\nlanguage:  de_DE \n"
                          "Content-Type: text/plain;charset=ISO-8859-1; x\nbroken line\n";
    EXPECT_EQ(zocat::po::header_field(h, "Project-Id-Version"), "app 1");
    EXPECT_EQ(zocat::po::header_field(h, "Language"), "de_DE");
    EXPECT_EQ(zocat::po::header_field(h, "Last-Translator"), "");
    EXPECT_EQ(zocat::po::header_charset(h), "ISO-8859-1");
    EXPECT_EQ(zocat::po::header_charset("Content-Type: text/plain\n"), "");
}

// ---- Writing ----------------------------------------------------------------

TEST(ZocatPoWrite, Quote)
{
    // Control bytes without a letter escape go out with three octal digits; as the reader takes
    // three at most, a digit that follows in the text can't be drawn into the escape. The invalid
    // bytes are of several kinds: a lone 0xe9, a sequence cut short (e2 82), an overlong form (c0
    // af) and a code point above U+10FFFF (f4 90 80 80).
    static const struct {
        std::string text;
        const char *po;
    } cases[] = {
        {"plain", "\"plain\""},
        {"\"\\", "\"\\\"\\\\\""},
        {"\n\t\r\a\b\f\v", "\"\\n\\t\\r\\a\\b\\f\\v\""},
        {"\x01\x1f\x7f", "\"\\001\\037\\177\""},
        {"\xc3\x96 ' ?", "\"\xc3\x96 ' ?\""},
        // Bytes that are not UTF-8 go out escaped: the file stays UTF-8.
        {"caf\xe9 \xe2\x82\xac \xe2\x82 \xc0\xaf \xf4\x90\x80\x80",
         "\"caf\\351 \xe2\x82\xac \\342\\202 \\300\\257 \\364\\220\\200\\200\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zocat::po::quote(c.text), c.po);
}

TEST(ZocatPoWrite, EntriesAndFolding)
{
    Message m;
    m.comments = {"note", ""};
    m.extracted = {"from code"};
    m.references = {"src/a.c:1", "src/b.c:2"};
    m.flags = {"fuzzy", "c-format"};
    m.has_msgctxt = true;
    m.msgctxt = "menu";
    m.msgid = "Open %s";
    // A line end inside the text makes the writer start with an empty string and give each line a
    // string of its own. The order of the comment lines is the writer's, whatever the order in
    // which the fields are set here.
    m.msgstr = {"first line\nsecond"};
    EXPECT_EQ(zocat::po::write_message(m),
              "# note\n#\n#. from code\n#: src/a.c:1 src/b.c:2\n#, fuzzy, c-format\n"
              "msgctxt \"menu\"\nmsgid \"Open %s\"\nmsgstr \"\"\n\"first line\\n\"\n\"second\"\n");

    Message p;
    p.msgid = "%d file";
    p.has_plural = true;
    p.msgid_plural = "%d files";
    p.obsolete = true;
    p.msgstr = {"a", "b"};
    EXPECT_EQ(zocat::po::write_message(p), "#~ msgid \"%d file\"\n#~ msgid_plural \"%d files\"\n"
                                           "#~ msgstr[0] \"a\"\n#~ msgstr[1] \"b\"\n");

    Message e; // a line end only at the end stays on one line
    // The msgstr is left as a new Message has it, and still one empty msgstr line is written, so
    // the entry is complete for the reader.
    e.msgid = "done\n";
    EXPECT_EQ(zocat::po::write_message(e), "msgid \"done\\n\"\nmsgstr \"\"\n");
}

TEST(ZocatPoWrite, LongLinesFoldBetweenWordsWithin79Columns)
{
    Message m;
    // The quotes are there because they grow when written: "q" is 3 bytes in the text and 5 in the
    // file. Folding must count the escaped width, or the lines come out too long.
    for (int i = 0; i < 40; i++)
        m.msgid += "word" + std::to_string(i) + " \"q\" ";
    m.msgstr = {std::string(100, 'x')}; // one word longer than a line stays whole
    // Each reference is 30 characters long, so a "#:" line holds two (2 + 2 * 31 = 64) and a third
    // would make 95. The twelve must therefore be spread over several lines and still read back as
    // one list.
    m.references.assign(12, "src/some/long/path/file.c:1234");
    std::string text = zocat::po::write_message(m);
    size_t start = 0, end;
    // Looks only at lines that end in a line feed. All text here is ASCII, so bytes and columns
    // are the same; with other text, size() would count too much.
    while ((end = text.find('\n', start)) != std::string::npos) {
        std::string line = text.substr(start, end - start);
        if (line.find(std::string(100, 'x')) == std::string::npos) {
            EXPECT_LE(line.size(), 79u) << line;
        }
        start = end + 1;
    }
    // Folding may change only the layout: the pieces read back must join to the same text, with no
    // blank lost or added at a fold.
    std::vector<Message> back = read_ok(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].msgid, m.msgid);
    EXPECT_EQ(back[0].msgstr, m.msgstr);
    EXPECT_EQ(back[0].references, m.references);
}

TEST(ZocatPoWrite, FilesReadBackToTheSameEntries)
{
    const std::string text =
        "# title\nmsgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
        "#. x\n#: a.c:1\n#, c-format\n#| msgid \"o\"\nmsgctxt \"c\"\nmsgid \"a\\tb \\\"q\\\" \\001\"\n"
        "msgstr \"\"\n\"l1\\n\"\n\"l2\"\n\n"
        "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"\"\nmsgstr[1] \"y\"\n\n"
        "#~| msgid \"p\"\n#~ msgid \"old\"\n#~ msgstr \"alt\"\n";
    std::vector<Message> first = read_ok(text);
    std::string written = zocat::po::write_file(first);
    std::vector<Message> second = read_ok(written);
    std::vector<std::string> a = describe_all(first), b = describe_all(second);
    // Has to stop the test on a difference, since the loop below indexes b with a's size.
    ASSERT_EQ(a.size(), b.size()) << written;
    for (size_t i = 0; i < a.size(); i++) // the same entries, their lines aside
        EXPECT_EQ(a[i].substr(a[i].find(' ')), b[i].substr(b[i].find(' '))) << written;
    // Compared with the first output and not with text, whose layout need not be the writer's. The
    // same bytes on a second round show that writing settles at once, which describe can't, as it
    // doesn't see how strings are folded.
    EXPECT_EQ(zocat::po::write_file(second), written);
}

TEST(ZocatPoWrite, Header)
{
    Message h = zocat::po::make_header({"app", "de_DE", false});
    EXPECT_TRUE(h.is_header());
    EXPECT_FALSE(h.fuzzy());
    EXPECT_EQ(zocat::po::header_charset(h.msgstr[0]), "UTF-8");
    EXPECT_EQ(zocat::po::header_field(h.msgstr[0], "Language"), "de_DE");
    EXPECT_EQ(zocat::po::header_field(h.msgstr[0], "Project-Id-Version"), "app");
    EXPECT_EQ(h.msgstr[0].find("Date"), std::string::npos); // reproducible: no dates
    // The last member makes the header fuzzy, as for a template that has no language yet.
    // header_field gives an empty string for an empty field and a missing one alike, so the check
    // of Language below holds for either.
    Message t = zocat::po::make_header({"app", "", true});
    EXPECT_TRUE(t.fuzzy());
    EXPECT_EQ(zocat::po::header_field(t.msgstr[0], "Language"), "");
}

} // namespace
