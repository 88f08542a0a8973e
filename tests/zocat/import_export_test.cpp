// SPDX-License-Identifier: MIT
// zocat import and export, run as a program: the catalogue lines made from
// PO constructs, the reports and their lines, output written whole or not
// at all, PO files made from catalogues, and the round trip through both.
// Where gettext's msgfmt is installed, it judges the exported files.
#include <libintl.h>
#include <stdlib.h>
#include <unistd.h>
#include <sys/stat.h>
#include <inttypes.h>
#include <locale.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <filesystem>
#include <string>
#include <vector>

#include "cformat.h"
#include "charset.h"
#include "format_oracle.h"
#include "po.h"
#include "common.h"
#include "spelling.h"
#include "tricky_catalogue.h"
#include "zocat_run.h"

using namespace std::string_literals;
using namespace zocat_run;

namespace {

const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// ---- import -------------------------------------------------------------

class ZocatImport : public ZocatTest {};

TEST_F(ZocatImport, PoConstructsToCatalogueLines)
{
    const std::string longer(3000, 'x');
    static const struct {
        const char *what;
        std::string po, options, catalogue, reports;
        int status;
    } cases[] = {
        {"translated entries; header, obsolete and fuzzy left out",
         header + "msgid \"Open\"\nmsgstr \"\xc3\x96" "ffnen\"\n\n#, fuzzy\nmsgid \"Close\"\nmsgstr \"Zu\"\n\n"
                  "#~ msgid \"Old\"\n#~ msgstr \"Alt\"\n\nmsgid \"Save\"\nmsgstr \"\"\n\"Spei\"\n\"chern\"\n",
         "", "Open=\xc3\x96" "ffnen\nSave=Speichern\n",
         "t.po: note: 1 fuzzy entry left out: lookups show their keys\n", 0},
        {"--fuzzy takes fuzzy entries, not the fuzzy header",
         "#, fuzzy\n" + header + "#, fuzzy, c-format\nmsgid \"Close %s\"\nmsgstr \"Zu %s\"\n",
         "--fuzzy", "Close %s=Zu %s\n", "", 0},
        {"spellings that load back: quotes where the format needs them",
         header + "msgid \"Save \"\nmsgstr \" lead\"\n\nmsgid \"#Help\"\nmsgstr \"it's\"\n\n"
                  "msgid \"a=b\"\nmsgstr \"'q'\"\n\nmsgid \"tab\"\nmsgstr \"\\tv\\r\"\n",
         "", "'Save '= lead\n'#Help'=it's\n'a=b'=\"'q'\"\ntab='\tv\r'\n", "", 0},
        {"what a plain line cannot hold makes a declared catalogue; only a NUL byte is left out",
         header + "msgid \"Untranslated\"\nmsgstr \"\"\n\n"
                  "msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n\n"
                  "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Offen\"\n\n"
                  "msgid \"Two\\nlines\"\nmsgstr \"Zwei\"\n\nmsgid \"Nul\"\nmsgstr \"a\\0b\"\n\n"
                  "msgid \"'both\\\"\"\nmsgstr \"v\"\n\nmsgid \"Long\"\nmsgstr \"" + longer + "\"\n\n"
                  "msgid \"Kept\"\nmsgstr \"k\\\\\\tq\"\n\nmsgid \" #a=b\"\nmsgstr \"'v\\r\\001\"\n",
         "", "#zolocale escapes\n%d file\\|%d files=%d Datei\\|%d Dateien\nmenu\\x04Open=Offen\n"
             "Two\\nlines=Zwei\n\"'both\\\"\"=v\nLong=" + longer + "\nKept=k\\\\\\tq\n"
             "\" #a=b\"=\"'v\\x0d\\x01\"\n",
         "t.po:8: error: plural entries, but the header has no Plural-Forms: lookups pick forms by n != 1\n"
         "t.po:20: error: entry of msgid \"Nul\" left out: its msgstr holds a NUL byte, which no catalogue line can hold\n"
         "t.po: note: 1 untranslated entry left out: lookups show their keys\n",
         1},
        {"the header's Plural-Forms with plural entries; an empty context; forms may be empty",
         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
         "\"Plural-Forms: nplurals=3; plural=n==1 ? 0 : n%10>=2 && n%10<=4 ? 1 : 2;\\n\"\n\n"
         "msgctxt \"\"\nmsgid \"A\"\nmsgstr \"a\"\n\n"
         "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"plik\"\nmsgstr[1] \"\"\nmsgstr[2] \"plikow\"\n",
         "", "#zolocale escapes\n#plural nplurals=3; plural=n==1 ? 0 : n%10>=2 && n%10<=4 ? 1 : 2;\n"
             "\\x04A=a\nfile\\|files=plik\\|\\|plikow\n", "", 0},
        {"Plural-Forms without plural entries: a plain catalogue, as without it",
         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
         "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\nmsgid \"A\"\nmsgstr \"a\"\n",
         "", "A=a\n", "", 0},
        {"a malformed Plural-Forms: reported, lookups use n != 1",
         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
         "\"Plural-Forms: nplurals=2; plural=n +;\\n\"\n\n"
         "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"Datei\"\nmsgstr[1] \"Dateien\"\n",
         "", "#zolocale escapes\nfile\\|files=Datei\\|Dateien\n",
         "t.po:1: error: the header's Plural-Forms \"nplurals=2; plural=n +;\" is malformed (the plural "
         "expression is malformed): left out, lookups pick forms by n != 1\n", 1},
        {"each form against msgid_plural: printf must not misread it; msgfmt -c lets only a form for fewer "
         "than five counts leave arguments out",
         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
         "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
         "#, c-format\nmsgid \"one file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"eine Datei\"\nmsgstr[1] \"%d Dateien\"\n\n"
         "#, c-format\nmsgid \"%d dir\"\nmsgid_plural \"%d dirs\"\nmsgstr[0] \"%d Ordner\"\nmsgstr[1] \"%s Ordner\"\n\n"
         "#, c-format\nmsgid \"%d run\"\nmsgid_plural \"%d runs\"\nmsgstr[0] \"%d Lauf\"\nmsgstr[1] \"Laeufe\"\n",
         "", "#zolocale escapes\n#plural nplurals=2; plural=(n != 1);\none file\\|%d files=eine Datei\\|%d Dateien\n"
             "%d run\\|%d runs=%d Lauf\\|Laeufe\n",
         "t.po:15: error: entry of msgid \"%d dir\" left out, unsafe as a printf format (msgstr[1]): "
         "argument 1 is \"%d\" in the key but \"%s\" here\n"
         "t.po:21: warning: msgfmt -c refuses msgid \"%d run\" (msgstr[1]): argument 1 (\"%d\" in the key) is "
         "not used here; kept, since printf cannot misread it\n", 1},
        {"untranslated and fuzzy entries are counted, and only that",
         header + "msgid \"A\"\nmsgstr \"\"\n\n#, fuzzy\nmsgid \"B\"\nmsgstr \"b\"\n\nmsgid \"C\"\nmsgstr \"\"\n\n"
                  "msgid \"D\"\nmsgstr \"d\"\n",
         "", "D=d\n", "t.po: note: 2 untranslated entries and 1 fuzzy entry left out: lookups show their keys\n", 0},
        {"--strict: untranslated and fuzzy entries are errors",
         header + "msgid \"A\"\nmsgstr \"\"\n\n#, fuzzy\nmsgid \"B\"\nmsgstr \"b\"\n\nmsgid \"D\"\nmsgstr \"d\"\n",
         "--strict", "D=d\n",
         "t.po:5: error: untranslated msgid \"A\" left out (--strict): lookups show the key\n"
         "t.po:9: error: fuzzy msgid \"B\" left out (--strict)\n", 1},
        {"--strict --fuzzy", header + "#, fuzzy\nmsgid \"B\"\nmsgstr \"b\"\n", "--strict --fuzzy", "B=b\n", "", 0},
        {"bytes not valid in the charset: the entry is an error, its line that of the byte; a comment may have them",
         header + "# caf\xe9\nmsgid \"A\"\nmsgstr \"a\"\n\nmsgid \"B\"\nmsgstr \"\"\n\"b\\351\"\n\nmsgid \"C\"\nmsgstr \"c\"\n",
         "", "A=a\nC=c\n", "t.po:11: error: entry of msgid \"B\" left out: bytes not valid in the charset UTF-8\n", 1},
        {"gettext's %<PRI...> macros in entries marked c-format (as msgunfmt marks them): carried, "
         "the catalogue says the loader expands them; one without the mark cannot stay literal there",
         header + "#, c-format\nmsgid \"%<PRIu64> bytes\"\nmsgstr \"%<PRIu64> Bytes\"\n\nmsgid \"%<PRIu64>\"\nmsgstr \"x\"\n\n"
                  "#, c-format\nmsgid \"at %#<PRIx64>\"\nmsgstr \"bei %#<PRIx64>\"\n",
         "", "#zolocale escapes\n#zolocale inttypes\n%<PRIu64> bytes=%<PRIu64> Bytes\nat %#<PRIx64>=bei %#<PRIx64>\n",
         "t.po:9: error: entry of msgid \"%<PRIu64>\" left out: its texts hold %<PRI...> but it is not "
         "marked c-format, and this catalogue expands such text in every entry\n", 1},
        {"without an entry marked c-format that has them, %<PRI...> is text as any other",
         header + "msgid \"%<PRIu64>\"\nmsgstr \"x\"\n", "", "%<PRIu64>=x\n", "", 0},
        {"the macros judged as every target spells them: PRIuPTR for PRIu64 is misread on 32-bit ones; "
         "PRIu16 for PRIu8 only msgfmt -c refuses; arguments reordered; a macro <inttypes.h> lacks",
         header + "#, c-format\nmsgid \"%<PRIu64> of %s\"\nmsgstr \"%<PRIuPTR> von %s\"\n\n"
                  "#, c-format\nmsgid \"%<PRId32> %<PRIx32>\"\nmsgstr \"%2$<PRIx32> %1$<PRId32>\"\n\n"
                  "#, c-format\nmsgid \"%5<PRIu8>\"\nmsgstr \"%5<PRIu16>\"\n\n"
                  "#, c-format\nmsgid \"%<PRIu128>\"\nmsgstr \"%<PRIu128>\"\n\n"
                  "#, c-format\nmsgid \"%%<PRIu64> %d\"\nmsgstr \"%%<PRIu64> %d!\"\n",
         "", "#zolocale escapes\n#zolocale inttypes\n%<PRId32> %<PRIx32>=%2$<PRIx32> %1$<PRId32>\n"
             "%5<PRIu8>=%5<PRIu16>\n%%<PRIu64> %d=%%<PRIu64> %d!\n",
         "t.po:7: error: entry of msgid \"%<PRIu64> of %s\" left out, unsafe as a printf format: "
         "argument 1 is \"%llu\" in the key but \"%u\" here (its <inttypes.h> macros as 32-bit targets "
         "spell them)\n"
         "t.po:15: warning: msgfmt -c refuses msgid \"%5<PRIu8>\": argument 1 is \"%5<PRIu8>\" in the key "
         "but \"%5<PRIu16>\" here; kept, since printf cannot misread it\n"
         "t.po:18: error: entry of msgid \"%<PRIu128>\" left out: its msgid has %<PRIu128>, "
         "which <inttypes.h> does not define\n", 1},
        {"gettext's macros in msgid_plural only (git's \"The bundle contains this ref:\"): carried too",
         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
         "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
         "#, c-format\nmsgid \"one ref\"\nmsgid_plural \"%<PRIuMAX> refs\"\nmsgstr[0] \"ein Verweis\"\n"
         "msgstr[1] \"%<PRIuMAX> Verweise\"\n",
         "", "#zolocale escapes\n#zolocale inttypes\n#plural nplurals=2; plural=(n != 1);\n"
             "one ref\\|%<PRIuMAX> refs=ein Verweis\\|%<PRIuMAX> Verweise\n", "", 0},
        {"bytes not valid in the header: an error too, as msgfmt has it",
         "msgid \"\"\nmsgstr \"\"\n\"Last-Translator: Jos\xe9\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "msgid \"A\"\nmsgstr \"a\"\n",
         "", "A=a\n", "t.po:3: error: the header entry holds bytes not valid in the charset UTF-8\n", 1},
        {"escapes are bytes of the charset: ISO-8859-1",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\nmsgid \"Gr\\374\\337e\"\nmsgstr \"Gr\\374\\337e!\"\n",
         "", "Gr\xc3\xbc\xc3\x9f" "e=Gr\xc3\xbc\xc3\x9f" "e!\n", "", 0},
        {"the declared charset converted to UTF-8",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\nmsgid \"Gr\xfc\xdf\"\nmsgstr \"\xe0\"\n",
         "", "Gr\xc3\xbc\xc3\x9f=\xc3\xa0\n", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.po.find("ISO-8859-1") != std::string::npos && !have_charset("ISO-8859-1")) {
            printf("ISO-8859-1 not available to iconv: \"%s\" not tried\n", c.what);
            continue;
        }
        write("t.po", c.po);
        Output r = zocat("import " + c.options + " t.po");
        EXPECT_EQ(r.out, c.catalogue);
        EXPECT_EQ(r.err, c.reports);
        EXPECT_EQ(r.status, c.status);
        // With -o the catalogue goes to the file and the reports to standard output.
        r = zocat("import " + c.options + " -o out.cat t.po");
        EXPECT_EQ(read("out.cat"), c.catalogue);
        EXPECT_EQ(r.out, c.reports);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, c.status);
    }
}

// Translations against their keys, with the two answers of the judge
// (cformat.h): whether printf, given the key's arguments, can misread them
// (import refuses those, whatever the flags, with this error), and whether
// msgfmt -c refuses the pair in an entry marked c-format (compare reports
// and export marks fuzzy those).  msgfmt's column is checked against msgfmt
// itself where gettext is installed.
const struct FormatPair {
    const char *flags; // of the entry
    std::string key, value;
    const char *error; // import's: null when written
    bool msgfmt;       // msgfmt -c refuses it in an entry marked c-format
} format_pairs[] = {
    {"", "Schedule runs for %d hours", "Zeitplan l\xc3\xa4uft %s Stunden",
     "argument 1 is \"%d\" in the key but \"%s\" here", true},
    {"", "%s has %ld files", "%s hat %d Dateien", "argument 2 is \"%ld\" in the key but \"%d\" here", true},
    {"", "Done %d", "Fertig %d %s", "\"%s\" here reads argument 2, which the key does not have", true},
    {"", "%d files", "%d Dateien%n", "\"%n\" here reads argument 2, which the key does not have", true},
    {"", "%s%n", "%s%hn", "argument 2 is \"%n\" in the key but \"%hn\" here", true},
    {"", "  %n   file name", "  %n   Dateiname", nullptr, false}, // help texts list "%n" in both
    {"", "%lu of %s", "%ld von %d", "argument 2 is \"%s\" in the key but \"%d\" here", true},
    {"", "%d of %d", "%2$d",
     "it reads no argument 1 but numbers a later one (a %N$m numbers one too): printf then reads argument 1 "
     "blind, and built with _FORTIFY_SOURCE it aborts", true},
    {"", "%s: %d", "%s: %d %s %d", "\"%s\" here reads argument 3, which the key does not have", true},
    {"", "%1$s %2$d", "%2$s %1$d", "argument 1 is \"%1$s\" in the key but \"%1$d\" here", true},
    {"", "%d%% done", "%d % fertig", "\"% f\" here reads argument 2, which the key does not have", true},
    {"c-format", "Quit", "Ende %s", "\"%s\" here reads argument 1, which the key does not have", true},
    {"fuzzy, c-format", "%u left", "%s \xc3\xbc" "brig", "argument 1 is \"%u\" in the key but \"%s\" here", true},
    {"", "Done.", "Fertig: %s", "\"%s\" here reads argument 1, which the key does not have", true},
    {"", "%d: 99% of", "%d: 99% slu", "argument 2 is \"% o\" in the key but \"% s\" here", true},
    {"", "99% of the time", "99% slu\xc4\x8d" "ajeva", "argument 1 is \"% o\" in the key but \"% s\" here", true},
    // Directives the C library reads although ISO C calls them malformed:
    // each reads an argument, and none of them an int.
    {"c-format", "%d files", "%hs Dateien", "argument 1 is \"%d\" in the key but \"%hs\" here", true},
    {"c-format", "%d files", "%Ls Dateien", "argument 1 is \"%d\" in the key but \"%Ls\" here", true},
    {"c-format", "%d files", "%qs Dateien", "argument 1 is \"%d\" in the key but \"%qs\" here", true},
    {"c-format", "%d files", "%zs Dateien", "argument 1 is \"%d\" in the key but \"%zs\" here", true},
    {"c-format", "%d files", "%hhs Dateien", "argument 1 is \"%d\" in the key but \"%hhs\" here", true},
    {"c-format", "%d files", "%js Dateien", "argument 1 is \"%d\" in the key but \"%js\" here", true},
    {"c-format", "%d files", "%lls Dateien", "argument 1 is \"%d\" in the key but \"%lls\" here", true},
    {"c-format", "%d files", "%Lp Dateien", "argument 1 is \"%d\" in the key but \"%Lp\" here", true},
    {"c-format", "%d files", "%hp Dateien", "argument 1 is \"%d\" in the key but \"%hp\" here", true},
    {"c-format", "%d files", "%hf Dateien", "argument 1 is \"%d\" in the key but \"%hf\" here", true},
    {"c-format", "%d files", "%Ld Dateien", "argument 1 is \"%d\" in the key but \"%Ld\" here", true},
    // A key that is no format takes only prose whose '%' signs read nothing.
    {"", "Thermostat", "%s%n", "\"%s\" here reads argument 1, which the key does not have", true},
    {"", "Thermostat", "Termostat %s%s%s%s%s", "\"%s\" here reads argument 1, which the key does not have", true},
    {"", "100%", "100 % sicher", "\"% s\" here reads argument 1, which the key does not have", false},
    {"", "%b %e %Y", "%e. %b %Y", "argument 1 is \"%b\" in the key but \"%e\" here", false}, // strftime's
    {"c-format", "%b %e", "%e. %b", "argument 1 is \"%b\" in the key but \"%e\" here", false},
    // Flags: the later of two counts for msgfmt; printf reads what it reads.
    {"no-c-format, c-format", "%d files", "%s Dateien", "argument 1 is \"%d\" in the key but \"%s\" here", true},
    {"no-c-format", "%d files", "%s Dateien", "argument 1 is \"%d\" in the key but \"%s\" here", true},
    {"c-format, no-c-format", "%d of %d", "%d", nullptr, true},
    // Numbered %m: printed where its argument is read, an abort under
    // _FORTIFY_SOURCE where it is not, which msgfmt does not know.
    {"", "%s : %m", "%1$s : %2$m",
     "it reads no argument 2 but numbers a later one (a %N$m numbers one too): printf then reads argument 2 "
     "blind, and built with _FORTIFY_SOURCE it aborts", false},
    {"", "%s : %m", "%1$s : %1$m", nullptr, false},
    {"", "%s: %d files", "%2$d Dateien",
     "it reads no argument 1 but numbers a later one (a %N$m numbers one too): printf then reads argument 1 "
     "blind, and built with _FORTIFY_SOURCE it aborts", true},
    // A number above NL_ARGMAX, which printf would try to make room for.
    {"", "%s", "%1316693505$s", "it numbers an argument above 4096", true},
    {"", "%s", "%5000$%", "it numbers an argument above 4096", true},
    // %qd reads an int where long is 64 bits wide, %lld a long long.
    {"", "%lld bytes", "%qd Bytes", "argument 1 is \"%lld\" in the key but \"%qd\" here", false},
    // Safe for printf, refused by msgfmt -c: trailing arguments left out,
    // signedness, malformed directives that read nothing.
    {"c-format", "%d of %d", "%d", nullptr, true},
    {"c-format", "%*d|", "%d|", nullptr, true},
    {"c-format", "%s!", "%y!", nullptr, true},
    {"c-format", "%u files", "%d Dateien", nullptr, true},
    {"", "%d%%: %s", "%d%% %s %y", nullptr, true},
    {"", "%lu of %lu", "%2$ld von %1$lu", nullptr, true},
    {"", "99% of the time", "99% van die tyd", nullptr, true}, // "% o" and "% v": the latter reads nothing
    {"", "Invalid %-encoding", "Ung\xc3\xbcltiges %-Kodieren", nullptr, true},
    {"", "%d files in %s", "%d Dateien", nullptr, true},
    // A '%' conversion with flags, width or a "*": msgfmt reads nothing for
    // it, printf its "*", and a number as a number.
    {"", "% 1% of memory", "% 1 % de m\xc3\xa9moire", "\"% d\" here reads argument 1, which the key does not have",
     true}, // sort's help, in one translation: "% d" reads an int
    {"", "%5% x", "%5% y", nullptr, false},
    {"", "%*% %d", "%d %d", nullptr, false},
    {"", "%d", "%2$% %1$d",
     "it reads no argument 2 but numbers a later one (a %N$m numbers one too): printf then reads argument 2 "
     "blind, and built with _FORTIFY_SOURCE it aborts", false},
    // gettext's <inttypes.h> macros: msgfmt compares them by name; printf
    // here reads "%<" as nothing.
    {"", "%<PRIu64> of %s", "%<PRIx64> von %s", nullptr, false},
    {"", "%<PRIu64> of %s", "%<PRId64> von %s", nullptr, true},
    {"", "%<PRIu64> of %s", "%<PRIu32> von %s", nullptr, true},
    {"", "%<PRIu64> of %s", "%llu von %s", "argument 1 is \"%s\" in the key but \"%llu\" here", true},
    {"", "%<PRIuMAX> bytes", "%ju Bytes", "\"%ju\" here reads argument 1, which the key does not have", false},
    {"", "%<PRIu64> of %s", "%<PRIq64> von %s", nullptr, true},
    // Safe, and accepted by msgfmt -c.
    {"", "%s has %ld files", "%2$ld Dateien hat %1$s", nullptr, false},
    {"", "%d%%", "%d %%", nullptr, false},
    {"", "%-5s|%.*f", "%5s|%.*f", nullptr, false},
    {"", "%m: %s", "%s: %m", nullptr, false},
    {"", "%s files", "%hs Dateien", nullptr, false},
    {"", "%Y-%m-%d %H:%M", "%d.%m.%Y %H:%M", nullptr, false},
    {"", "%<PRIuMAX> bytes", "%<PRIuMAX> Bytes", nullptr, false}, // gettext's macro strings
    {"", "100%", "100 %", nullptr, false},
    {"", "50%", "50 %-Rabatt", nullptr, false},
    {"", "%u files", "%u Dateien", nullptr, false},
};

// The flags msgfmt judges a pair with: fuzzy dropped, c-format added where none is given.
std::string msgfmt_flags(const FormatPair &p)
{
    std::string f = p.flags;
    if (f.rfind("fuzzy, ", 0) == 0)
        f = f.substr(7);
    return f.find("c-format") == std::string::npos ? "c-format" : f;
}

// What msgfmt -c says of a pair under msgfmt_flags: one whose last flag is no-c-format is not judged.
bool msgfmt_refuses_pair(const FormatPair &p)
{
    std::vector<std::string> flags;
    std::string f = msgfmt_flags(p);
    for (size_t at = 0; at <= f.size(); at = f.find(", ", at) + 2) {
        flags.push_back(f.substr(at, f.find(", ", at) - at));
        if (f.find(", ", at) == std::string::npos)
            break;
    }
    return p.msgfmt && zocat::c_format_flag(flags) != zocat::CFormat::no;
}

// The later of contradictory flags counts.
TEST(ZocatJudge, TheLaterFlagCounts)
{
    using zocat::CFormat;
    EXPECT_EQ(zocat::c_format_flag({"no-c-format", "c-format"}), CFormat::yes);
    EXPECT_EQ(zocat::c_format_flag({"c-format", "no-c-format"}), CFormat::no);
    EXPECT_EQ(zocat::c_format_flag({"fuzzy", "possible-c-format"}), CFormat::possible);
    EXPECT_EQ(zocat::c_format_flag({"fuzzy"}), CFormat::unset);
}

// Both questions, asked directly of the judge, give the table's answers.
TEST(ZocatJudge, AnswersBothQuestionsOfEveryPair)
{
    for (const FormatPair &p : format_pairs) {
        std::string why;
        EXPECT_EQ(zocat::can_misread(p.key, p.value, &why), p.error != nullptr) << p.key << " / " << p.value;
        if (p.error != nullptr) {
            EXPECT_EQ(why, p.error) << p.key << " / " << p.value;
        }
        EXPECT_EQ(zocat::msgfmt_refuses(p.key, p.value, true, &why), p.msgfmt) << p.key << " / " << p.value;
    }
}

TEST_F(ZocatImport, NoCatalogueThatCanCrashPrintf)
{
    std::string po = header, reports, catalogue;
    unsigned long line = 5; // of the first entry's first line, after the header
    bool any_error = false;
    std::map<std::string, std::string> want;
    for (size_t i = 0; i < std::size(format_pairs); i++) {
        const FormatPair &p = format_pairs[i];
        // Each key once: a number before it keeps repeated ones apart.
        std::string key = std::to_string(i) + " " + p.key, value = std::to_string(i) + " " + p.value;
        if (*p.flags != '\0')
            po += "#, "s + p.flags + "\n", line++;
        po += "msgid " + zocat::po::quote(key) + "\nmsgstr " + zocat::po::quote(value) + "\n\n";
        if (p.error != nullptr) {
            reports += "t.po:" + std::to_string(line + 1) + ": error: entry of msgid \"" + key + // msgstr's line, as msgfmt
                       "\" left out, unsafe as a printf format: " + p.error + "\n";
            any_error = true;
        } else {
            want[key] = value;
        }
        line += 3;
    }
    write("t.po", po);
    Output r = zocat("import --fuzzy -o app.xx t.po");
    std::string errors, line_text;
    for (size_t at = 0; at < r.out.size(); at = r.out.find('\n', at) + 1) {
        line_text = r.out.substr(at, r.out.find('\n', at) + 1 - at);
        if (line_text.find(": error: ") != std::string::npos)
            errors += line_text;
        else // what is kept is only warned about: msgfmt -c refuses it
            EXPECT_NE(line_text.find(": warning: msgfmt -c refuses "), std::string::npos) << line_text;
    }
    EXPECT_EQ(errors, reports);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, any_error ? 1 : 0);
    ASSERT_EQ(load("app", "xx"), 0);
    EXPECT_EQ(translations(), want); // the unsafe keys show themselves

    // Only the pairs safe for printf and, where marked c-format, for msgfmt: exit status 0.
    std::string safe = header;
    for (size_t i = 0; i < std::size(format_pairs); i++) {
        const FormatPair &p = format_pairs[i];
        if (p.error == nullptr && (*p.flags == '\0' || !msgfmt_refuses_pair(p)))
            safe += "#, "s + p.flags + "\nmsgid " + zocat::po::quote(p.key + std::to_string(i)) + "\nmsgstr " +
                    zocat::po::quote(p.value + std::to_string(i)) + "\n\n";
    }
    write("safe.po", safe);
    r = zocat("import -o safe.xx safe.po");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
}

// msgfmt -c is the judge of the second question.
TEST_F(ZocatImport, MsgfmtJudgesTheFormatPairsAlike)
{
    if (!have_program("msgfmt"))
        GTEST_SKIP() << "msgfmt (gettext) not installed";
    for (const FormatPair &p : format_pairs) {
        write("one.po", header + "#, " + msgfmt_flags(p) + "\nmsgid " + zocat::po::quote(p.key) + "\nmsgstr " +
                            zocat::po::quote(p.value) + "\n");
        Output m = run_in(dir, "msgfmt -c -o one.mo one.po", dir + "/.err");
        EXPECT_EQ(m.status != 0, msgfmt_refuses_pair(p)) << msgfmt_flags(p) << ": " << p.key << " / " << p.value
                                                         << "\n" << m.err;
    }
}

// The second question over seeded random pairs (format_oracle.h's
// formats, malformed ones included, against another, themselves or a part
// of themselves), all in one PO file: msgfmt -c refuses exactly the
// entries the judge says it refuses.
TEST_F(ZocatImport, MsgfmtJudgesRandomPairsAsTheJudgeSays)
{
    if (!have_program("msgfmt"))
        GTEST_SKIP() << "msgfmt (gettext) not installed";
    FormatRng rng(25);
    std::string po = header;
    std::vector<std::pair<unsigned long, bool>> entries; // first line, refused
    unsigned long line = 5;
    for (int i = 0; i < 2000; i++) {
        std::string key = std::to_string(i) + " " + random_format(rng), value;
        switch (rng.below(3)) {
        case 0: value = random_format(rng); break;
        case 1: value = key; break;
        default: value = key.substr(0, rng.below(static_cast<uint32_t>(key.size()) + 1)); break;
        }
        if (value.empty())
            value = "x";
        std::string why;
        entries.push_back({line, zocat::msgfmt_refuses(key, value, true, &why)});
        po += "#, c-format\nmsgid " + zocat::po::quote(key) + "\nmsgstr " + zocat::po::quote(value) + "\n\n";
        line += 4;
    }
    write("r.po", po);
    Output m = run_in(dir, "msgfmt -c -o r.mo r.po", dir + "/.err");
    std::set<size_t> refused; // entries msgfmt names
    for (size_t at = m.err.find("r.po:"); at != std::string::npos; at = m.err.find("r.po:", at + 1)) {
        unsigned long l = std::strtoul(m.err.c_str() + at + 5, nullptr, 10);
        if (l >= 5)
            refused.insert((l - 5) / 4);
    }
    size_t disagree = 0;
    for (size_t i = 0; i < entries.size(); i++)
        if ((refused.count(i) != 0) != entries[i].second && disagree++ < 10)
            ADD_FAILURE() << "entry " << i << " (line " << entries[i].first << "): msgfmt "
                          << (refused.count(i) ? "refuses" : "accepts") << " it";
    EXPECT_EQ(disagree, 0u);
    EXPECT_GT(refused.size(), 100u); // both answers are given often
    EXPECT_LT(refused.size(), 1900u);
}

// A .mo file, which the library loads as it is: check reports what
// import would refuse in it (msgfmt without -c compiles anything).
TEST_F(ZocatImport, CheckJudgesAMoFileAsImportDoes)
{
    if (!have_program("msgfmt"))
        GTEST_SKIP() << "msgfmt (gettext) not installed";
    write("t.po", header + "msgid \"Thermostat\"\nmsgstr \"%s%n\"\n\n#, c-format\nmsgid \"%d files\"\n"
                           "msgstr \"%hs Dateien\"\n\nmsgid \"%d of %d\"\nmsgstr \"%d\"\n");
    Output m = run_in(dir, "msgfmt -o t.mo t.po", dir + "/.err");
    ASSERT_EQ(m.status, 0) << m.err;
    Output c = zocat("check t.mo");
    EXPECT_NE(c.out.find("error: the value of \"Thermostat\": printf, given the key's arguments, can misread it"),
              std::string::npos) << c.out;
    EXPECT_NE(c.out.find("error: the value of \"%d files\""), std::string::npos) << c.out;
    EXPECT_EQ(c.out.find("\"%d of %d\""), std::string::npos) << c.out; // the last argument left out: safe
    EXPECT_EQ(c.status, 1);
}

// Every command gives the judge's answers: check reports what import
// refuses, compare reports and export marks fuzzy what msgfmt -c refuses.
TEST_F(ZocatImport, EveryCommandAsksTheJudge)
{
    std::string cat, tmpl = header;
    for (size_t i = 0; i < std::size(format_pairs); i++) {
        const FormatPair &p = format_pairs[i];
        std::string key = std::to_string(i) + " " + p.key, value = std::to_string(i) + " " + p.value;
        cat += key + "=" + value + "\n";
        tmpl += "#, " + msgfmt_flags(p) + "\nmsgid " + zocat::po::quote(key) + "\nmsgstr \"\"\n\n";
    }
    write("app.xx", cat);
    write("app.pot", tmpl);
    Output check = zocat("check app.xx"), compare = zocat("compare app.pot app.xx");
    Output exp = zocat("export -o x.po app.xx");
    std::vector<zocat::po::Message> exported;
    zocat::po::Error err;
    ASSERT_TRUE(zocat::po::read(read("x.po"), &exported, &err)) << err.text;
    std::map<std::string, bool> fuzzy;
    for (const zocat::po::Message &m : exported)
        fuzzy[m.msgid] = m.fuzzy();
    for (size_t i = 0; i < std::size(format_pairs); i++) {
        const FormatPair &p = format_pairs[i];
        SCOPED_TRACE(p.key + " / " + p.value);
        std::string at = "app.xx:" + std::to_string(i + 1) + ": ";
        EXPECT_EQ(check.out.find(at + "error: the value of ") != std::string::npos, p.error != nullptr);
        EXPECT_EQ(compare.out.find(at + "error: ") != std::string::npos, msgfmt_refuses_pair(p));
        std::string key = std::to_string(i) + " " + p.key;
        // export marks c-format what it takes for a format, but for gettext's
        // macros in a catalogue that reads them as text (no-c-format then)
        if (zocat::taken_for_format(key) && !zocat::has_pri_macro(key))
            EXPECT_EQ(fuzzy[key], p.msgfmt) << read("x.po");
        else
            EXPECT_FALSE(fuzzy[key]);
    }
}

// Plural rules and forms as msgfmt -c checks them: a rule that can pick a
// form beyond nplurals, plural entries without Plural-Forms, forms that
// differ from nplurals are errors; white space after "nplurals=" is the C
// library's and msgfmt's.  The same rules through check and compare, on
// the catalogue of each.
TEST_F(ZocatImport, PluralRulesAsMsgfmtChecksThem)
{
    static const struct {
        const char *what, *rule; // the header's Plural-Forms, "" for none
        int forms;
        const char *error;       // import's, null for none
    } cases[] = {
        {"a rule that picks form 3 of 3", "nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 3);", 3,
         "t.po:1: error: the header's Plural-Forms: nplurals = 3 but the plural expression gives values as "
         "large as 3: lookups show form 0 for those counts\n"},
        {"three forms and no Plural-Forms", "", 3,
         "t.po:6: error: plural entries, but the header has no Plural-Forms: lookups pick forms by n != 1\n"
         "t.po:6: error: entry of msgid \"%d file\" left out: 3 plural forms, and the plural rule declares "
         "nplurals = 2 (n != 1, for want of Plural-Forms)\n"},
        {"three forms for nplurals=2", "nplurals=2; plural=(n != 1);", 3,
         "t.po:7: error: entry of msgid \"%d file\" left out: 3 plural forms, and the plural rule declares "
         "nplurals = 2\n"},
        {"two forms for nplurals=3", "nplurals=3; plural=(n==1 ? 0 : 2);", 2,
         "t.po:7: error: entry of msgid \"%d file\" left out: 2 plural forms, and the plural rule declares "
         "nplurals = 3\n"},
        {"a rule that divides by zero", "nplurals=2; plural=n/(n-5);", 2,
         "t.po:1: error: the header's Plural-Forms: the plural expression divides by zero for n = 5: lookups "
         "show form 0 then\n"},
        {"a rule that picks form 2 of 2 for n = 1000 only", "nplurals=2; plural=n==1000 ? 2 : 0;", 2,
         "t.po:1: error: the header's Plural-Forms: nplurals = 2 but the plural expression gives values as "
         "large as 2: lookups show form 0 for those counts\n"},
        {"beyond the counts msgfmt evaluates", "nplurals=2; plural=n==1001 ? 2 : n != 1;", 2, nullptr},
        {"white space after nplurals=", "nplurals= 3; plural=(n==1 ? 0 : n==2 ? 1 : 2);", 3, nullptr},
        {"a rule that fits", "nplurals=2; plural=(n != 1);", 2, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
        if (*c.rule != '\0')
            po += "\"Plural-Forms: "s + c.rule + "\\n\"\n";
        po += "\n#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n";
        for (int j = 0; j < c.forms; j++)
            po += "msgstr[" + std::to_string(j) + "] \"%d f" + std::to_string(j) + "\"\n";
        write("t.po", po);
        Output r = zocat("import -o t.cat t.po");
        EXPECT_EQ(r.out, c.error != nullptr ? c.error : "");
        EXPECT_EQ(r.status, c.error != nullptr ? 1 : 0);
        if (have_program("msgfmt")) { // the peer's verdict beside ours
            Output m = run_in(dir, "msgfmt -c -o t.mo t.po", dir + "/.err");
            EXPECT_EQ(m.status != 0, c.error != nullptr) << m.err;
        }
        // The same entry in a declared catalogue: check and compare say it too.
        std::string cat = "#zolocale escapes\n";
        if (*c.rule != '\0')
            cat += "#plural "s + c.rule + "\n";
        cat += "%d file\\|%d files=";
        for (int j = 0; j < c.forms; j++)
            cat += (j == 0 ? "" : "\\|") + "%d f"s + std::to_string(j);
        write("app.xx", cat + "\n");
        write("app.pot", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                         "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n");
        bool catalogue_fault = c.error != nullptr && !(*c.rule == '\0' && c.forms == 2);
        Output k = zocat("check app.xx"), cmp = zocat("compare app.pot app.xx");
        EXPECT_EQ(k.status, catalogue_fault ? 1 : 0) << k.out;
        EXPECT_EQ(cmp.out.find(": error: ") != std::string::npos, catalogue_fault) << cmp.out;
    }
}

TEST_F(ZocatImport, TheCatalogueLoadsAsExactlyThePoTexts)
{
    static const std::vector<std::pair<std::string, std::string>> texts = {
        {"Open", "\xc3\x96" "ffnen"}, {"Save ", " Speichern "}, {"#Help", "#Hilfe"},
        {"a=b", "c=d"}, {"'q", "\"dq"}, {"\"x\"", "'y'"}, {"  lead", "\t tab"},
        {"CR\rkey", "CR\rvalue"}, {"mixed '\"", "v"}, {"k", "mixed '\""}, {"=", "="},
        {"k2", std::string(2030, 'v')},
    };
    std::string po = header;
    for (const auto &[key, value] : texts)
        po += "msgid " + zocat::po::quote(key) + "\nmsgstr " + zocat::po::quote(value) + "\n\n";
    write("t.po", po);
    Output r = zocat("import -o app.xx t.po");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(load("app", "xx"), 0);
    const std::map<std::string, std::string> want(texts.begin(), texts.end());
    EXPECT_EQ(translations(), want);
    EXPECT_EQ(zocat("check app.xx").out, "app.xx: 12 entries, 0 skipped, 0 duplicates, 0 warnings\n");
}

TEST_F(ZocatImport, ASyntaxErrorWritesNothing)
{
    write("out.cat", "Old=kept\n");
    write("t.po", header + "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"c\"\nmsgstr \"d\\q\"\n");
    for (const char *out : {"-o out.cat", "-o new.cat", ""}) {
        SCOPED_TRACE(out);
        Output r = zocat("import "s + out + " t.po");
        EXPECT_EQ(r.err, "t.po:9: error: invalid escape '\\q'\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 2);
    }
    EXPECT_EQ(read("out.cat"), "Old=kept\n");
    EXPECT_FALSE(exists("new.cat"));
    std::vector<std::string> files; // nothing but the fixtures: no temporary file left
    for (const auto &e : std::filesystem::directory_iterator(dir))
        files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{".err", "out.cat", "t.po"}));
}

TEST_F(ZocatImport, Failures)
{
    write("t.po", header);
    static const struct {
        const char *args, *err;
    } cases[] = {
        {"import", "zocat import: missing operand (try 'zocat import --help')\n"},
        {"import a.po b.po", "zocat import: unexpected operand 'b.po' (try 'zocat import --help')\n"},
        {"import t.po -o", "zocat import: option '-o' needs a file (try 'zocat import --help')\n"},
        {"import missing.po", "zocat: missing.po: cannot open: No such file or directory\n"},
        {"import -o no/such/dir/x.cat t.po",
         "zocat: no/such/dir/x.cat: cannot create a file beside it: No such file or directory\n"},
    };
    for (const auto &c : cases) {
        Output r = zocat(c.args);
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_EQ(r.status, 2) << c.args;
    }
}

// ---- export -------------------------------------------------------------

class ZocatExport : public ZocatTest {};

const std::string catalogue =
    "# a comment\n"
    "Open=\xc3\x96" "ffnen\n"
    "Dup=first\n"
    "'Say \"%s\"'=Sag \"%s\"\n"
    "Files %d of %s=%2$s: %1$d Dateien\n"
    "Bad %ld=%d schlecht\n"
    "Empty=\n"
    "Dup=second\n"
    "Tab\t=a\\b\n";

TEST_F(ZocatExport, OneEntryPerVisibleKeyInFileOrder)
{
    write("app.de_DE.UTF-8", catalogue);
    Output r = zocat("export app.de_DE.UTF-8");
    EXPECT_EQ(r.out,
              "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: app\\n\"\n\"Language: de_DE\\n\"\n"
              "\"MIME-Version: 1.0\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
              "\"Content-Transfer-Encoding: 8bit\\n\"\n\n"
              "#: app.de_DE.UTF-8:2\nmsgid \"Open\"\nmsgstr \"\xc3\x96" "ffnen\"\n\n"
              "#: app.de_DE.UTF-8:4\n#, c-format\nmsgid \"Say \\\"%s\\\"\"\nmsgstr \"Sag \\\"%s\\\"\"\n\n"
              "#: app.de_DE.UTF-8:5\n#, c-format\nmsgid \"Files %d of %s\"\nmsgstr \"%2$s: %1$d Dateien\"\n\n"
              "#: app.de_DE.UTF-8:6\n#, fuzzy, c-format\nmsgid \"Bad %ld\"\nmsgstr \"%d schlecht\"\n\n"
              "#: app.de_DE.UTF-8:7\nmsgid \"Empty\"\nmsgstr \"\"\n\n"
              "#: app.de_DE.UTF-8:8\nmsgid \"Dup\"\nmsgstr \"second\"\n\n"
              "#: app.de_DE.UTF-8:9\nmsgid \"Tab\\t\"\nmsgstr \"a\\\\b\"\n");
    EXPECT_EQ(r.err, "app.de_DE.UTF-8:6: error: the printf directives of the value of \"Bad %ld\" "
                     "do not fit the key's: written fuzzy\n"
                     "app.de_DE.UTF-8:7: warning: the value of \"Empty\" is empty, which PO cannot "
                     "tell from untranslated: written untranslated\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(ZocatExport, TemplateAndLanguage)
{
    write("app.de_DE", "Open=\xc3\x96" "ffnen\nFiles %d=%d Dateien\nEmpty=\n");
    Output r = zocat("export --template -o app.pot app.de_DE");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    std::vector<zocat::po::Message> pot;
    zocat::po::Error err;
    ASSERT_TRUE(zocat::po::read(read("app.pot"), &pot, &err)) << err.text;
    ASSERT_EQ(pot.size(), 4u);
    EXPECT_TRUE(pot[0].fuzzy());
    EXPECT_EQ(zocat::po::header_field(pot[0].msgstr[0], "Language"), "");
    for (size_t i = 1; i < pot.size(); i++)
        EXPECT_EQ(pot[i].msgstr, std::vector<std::string>{""}) << pot[i].msgid;
    EXPECT_EQ(pot[2].flags, std::vector<std::string>{"c-format"});

    static const struct {
        const char *file, *options, *language;
    } langs[] = {
        {"app.de_DE", "", "de_DE"},
        {"app.sr_RS.UTF-8@latin", "", "sr_RS@latin"},
        {"app.de_DE", "--locale fr_FR", "fr_FR"},
        {"app.de_DE", "--template --locale=pt_BR", "pt_BR"},
        {"app", "", ""},
    };
    for (const auto &l : langs) {
        write(l.file, "k=v\n");
        r = zocat("export "s + l.options + " " + l.file);
        std::vector<zocat::po::Message> v;
        ASSERT_TRUE(zocat::po::read(r.out, &v, &err)) << err.text;
        EXPECT_EQ(zocat::po::header_field(v[0].msgstr[0], "Language"), l.language) << l.file << l.options;
    }
}

TEST_F(ZocatExport, Failures)
{
    Output r = zocat("export missing.de");
    EXPECT_EQ(r.err, "zocat: missing.de: cannot open: No such file or directory\n");
    EXPECT_EQ(r.status, 2);
    r = zocat("export --locale");
    EXPECT_EQ(r.err, "zocat export: option '--locale' needs a locale (try 'zocat export --help')\n");
    EXPECT_EQ(r.status, 2);
}

// ---- round trips and msgfmt as the judge --------------------------------

// Keys and values that only load back when quoted, or when left alone,
// and escapes, controls, directives and long and empty lines.
const std::string tricky = tricky_catalogue +
    "back=a\\nb\\\n"
    "ctl=\x01\x7f\n"
    "Percent %d %%=%d %% \n"
    "Wide %s=" + std::string(200, 'w') + " %s\n"
    "many\nempty\n\nlines=x\n";

// Bytes that are not UTF-8 (the PO file says charset=UTF-8) go out as escapes.
const std::string latin1 = "caf\xe9=Caf\xe9 cr\xe8me\n";
const std::string latin1_reports =
    "rt.src:27: warning: the key \"caf\\xe9\" is not valid UTF-8 (a truncated sequence at byte "
    "offset 3): its bytes are written as octal escapes\n"
    "rt.src:27: warning: the value of \"caf\\xe9\" is not valid UTF-8 (a truncated sequence at "
    "byte offset 3): its bytes are written as octal escapes\n";

TEST_F(ZocatExport, RoundTripGivesTheSameVisibleEntries)
{
    write("rt.src", tricky + latin1);
    ASSERT_EQ(load("rt", "src"), 0);
    std::map<std::string, std::string> want = translations();
    Output r = zocat("export -o rt.po rt.src");
    EXPECT_EQ(r.out, latin1_reports);
    EXPECT_EQ(r.status, 1);
    // The bytes that are not UTF-8 do not come back: a PO file in UTF-8 cannot hold them.
    r = zocat("import -o rt.back rt.po");
    EXPECT_EQ(r.out, "rt.po:102: error: entry of msgid \"caf\\xe9\" left out: bytes not valid in the charset UTF-8\n");
    EXPECT_EQ(r.status, 1);
    want.erase("caf\xe9");
    ASSERT_EQ(load("rt", "back"), 0);
    EXPECT_EQ(translations(), want);
}

// The translations of a .mo file (the header left out), read from its
// tables: magic, revision, count, then the offsets of the tables of
// msgids and msgstrs, each entry a length and an offset.
std::map<std::string, std::string> read_mo(const std::string &mo)
{
    std::map<std::string, std::string> m;
    auto word = [&](size_t at) {
        uint32_t w = 0;
        if (at + 4 <= mo.size())
            memcpy(&w, mo.data() + at, 4);
        return static_cast<size_t>(w);
    };
    EXPECT_EQ(word(0), 0x950412deu);
    size_t n = word(8), ids = word(12), strs = word(16);
    for (size_t i = 0; i < n; i++) {
        std::string id = mo.substr(word(ids + 8 * i + 4), word(ids + 8 * i));
        if (!id.empty())
            m[id] = mo.substr(word(strs + 8 * i + 4), word(strs + 8 * i));
    }
    return m;
}

TEST_F(ZocatExport, MsgfmtAcceptsTheFileAndTranslatesAsTheCatalogue)
{
    if (!have_program("msgfmt"))
        GTEST_SKIP() << "msgfmt (gettext) not installed";
    write("rt.src", tricky + latin1 + "Bad %s=%d\nEmpty=\n");
    ASSERT_EQ(load("rt", "src"), 0);
    std::map<std::string, std::string> want = translations();
    want.erase("Bad %s"); // fuzzy, so left out: lookups show the key
    want.erase("Empty");  // untranslated, likewise
    const std::map<std::string, std::string> none;
    const std::pair<const char *, const std::map<std::string, std::string> *> runs[] = {
        {"", &want}, {"--template ", &none}};
    for (const auto &[options, expected] : runs) {
        SCOPED_TRACE(options);
        zocat("export "s + options + "-o rt.po rt.src");
        Output m = run_in(dir, "msgfmt -c -o rt.mo rt.po", dir + "/.err");
        EXPECT_EQ(m.status, 0) << m.err;
        EXPECT_EQ(m.err.find("error"), std::string::npos) << m.err;
        EXPECT_EQ(read_mo(read("rt.mo")), *expected);
    }
}


// export --mo: gettext's compiled catalogue of the PO file that export
// writes, as msgfmt -c compiles it (fuzzy and untranslated entries left
// out, %<PRI...> macros of c-format entries as system-dependent strings,
// revision 1 then, 0 otherwise).  Judged by what it gives: this library
// and the C library's gettext calls read the same translations from it
// (both expanding the macros for this platform), and msgunfmt reads it as
// it reads msgfmt's file of the same PO file.
TEST_F(ZocatExport, MoFileAsMsgfmtCompilesIt)
{
    const std::string cat =
        "#zolocale escapes\n#zolocale inttypes\n"
        "#plural nplurals=3; plural=n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;\n"
        "Zebra=Z\nApple=\\xc3\\x84pfel\n%d file\\|%d files=%d plik\\|%d pliki\\|%d plik\\xc3\\xb3w\n"
        "Menu\\x04Open=Otw\\xc3\\xb3rz menu\nOpen=Otw\\xc3\\xb3rz\n"
        "%<PRIu64> bytes free=%<PRIu64> bajt\\xc3\\xb3w wolnych\nat %#<PRIxPTR>=pod %#<PRIxPTR>\n"
        "Disk\\x04%<PRIu64> dir\\|%<PRIu64> dirs=%<PRIu64> katalog\\|%<PRIu64> katalogi\\|"
        "%<PRIu64> katalog\\xc3\\xb3w\n"
        "Bad %s=%d\nEmpty=\n";
    write("app.pl", cat);
    mkdir((dir + "/xx").c_str(), 0755);
    mkdir((dir + "/xx/LC_MESSAGES").c_str(), 0755);
    // a domain of its own: the C library keeps what it has read of a domain
    static int runs = 0;
    const std::string domain = "zomo" + std::to_string(getpid()) + "_" + std::to_string(runs++);
    const std::string mo = "xx/LC_MESSAGES/" + domain + ".mo";
    Output r = zocat("export --mo -o " + mo + " app.pl");
    EXPECT_EQ(r.status, 1); // the misfit and the empty value reported, as for a PO file
    std::string bytes = read(mo);
    ASSERT_GE(bytes.size(), 48u);
    uint32_t magic, revision;
    memcpy(&magic, bytes.data(), 4);
    memcpy(&revision, bytes.data() + 4, 4);
    EXPECT_EQ(magic, 0x950412deu);
    EXPECT_EQ(revision, 1u);
    // the static keys sorted by their bytes (the empty key of the header first)
    std::map<std::string, std::string> fixed = read_mo(bytes);
    EXPECT_EQ(fixed.size(), 5u);
    EXPECT_EQ(fixed.count("Bad %s") + fixed.count("Empty"), 0u);

    const std::string u64 = "%" PRIu64, ptr = "%#" PRIxPTR;
    struct Lookup {
        const char *context;
        std::string key, plural;
        unsigned long n;
        std::string want;
    } lookups[] = {
        {nullptr, "Apple", "", 0, "\xc3\x84pfel"},
        {nullptr, "Open", "", 0, "Otw\xc3\xb3rz"},
        {"Menu", "Open", "", 0, "Otw\xc3\xb3rz menu"},
        {nullptr, "%d file", "%d files", 3, "%d pliki"},
        {nullptr, "%d file", "%d files", 5, "%d plik\xc3\xb3w"},
        {nullptr, u64 + " bytes free", "", 0, u64 + " bajt\xc3\xb3w wolnych"},
        {nullptr, "at " + ptr, "", 0, "pod " + ptr},
        {"Disk", u64 + " dir", u64 + " dirs", 1, u64 + " katalog"},
        {"Disk", u64 + " dir", u64 + " dirs", 22, u64 + " katalogi"},
        {nullptr, "Bad %s", "", 0, "Bad %s"},
        {nullptr, "%<PRIu64> bytes free", "", 0, "%<PRIu64> bytes free"},
    };
    ASSERT_EQ(load(dir, domain.c_str(), "xx"), 0);
    for (const Lookup &l : lookups) {
        SCOPED_TRACE(l.key);
        const char *k = l.key.c_str(), *p = l.plural.c_str();
        EXPECT_EQ(l.plural.empty() ? zo_pgetsymbol(l.context, k) : zo_npgetsymbol(l.context, k, p, l.n),
                  l.want);
    }
    zo_setlocale(nullptr, nullptr);
    if (setlocale(LC_ALL, "C.UTF-8") != nullptr) {
        setenv("LANGUAGE", "xx", 1);
        bindtextdomain(domain.c_str(), dir.c_str());
        for (const Lookup &l : lookups) {
            SCOPED_TRACE("the C library: " + l.key);
            std::string key = l.context != nullptr ? std::string(l.context) + '\x04' + l.key : l.key;
            const char *got = l.plural.empty() ? dgettext(domain.c_str(), key.c_str())
                                               : dngettext(domain.c_str(), key.c_str(), l.plural.c_str(), l.n);
            EXPECT_EQ(got, l.want);
        }
        unsetenv("LANGUAGE");
        setlocale(LC_ALL, "C");
    } else {
        printf("no C.UTF-8 locale: the C library's lookups not tried\n");
    }
    if (have_program("msgfmt") && have_program("msgunfmt")) {
        zocat("export -o app.po app.pl");
        Output m = run_in(dir, "msgfmt -c -o ref.mo app.po", dir + "/.err");
        ASSERT_EQ(m.status, 0) << m.err;
        Output theirs = run_in(dir, "msgunfmt ref.mo", dir + "/.err");
        Output ours = run_in(dir, "msgunfmt " + mo, dir + "/.err");
        EXPECT_EQ(ours.status, 0) << ours.err;
        EXPECT_EQ(ours.out, theirs.out);
        EXPECT_NE(ours.out.find("#, c-format\nmsgid \"%<PRIu64> bytes free\""), std::string::npos) << ours.out;
    }

    // without system-dependent strings: revision 0, the same entries as msgfmt's
    write("plain.de", "Open=Offen\nClose=Zu\n");
    r = zocat("export --mo -o plain.mo plain.de");
    EXPECT_EQ(r.status, 0) << r.out;
    bytes = read("plain.mo");
    ASSERT_GE(bytes.size(), 28u);
    memcpy(&revision, bytes.data() + 4, 4);
    EXPECT_EQ(revision, 0u);
    fixed = read_mo(bytes);
    fixed.erase("");
    EXPECT_EQ(fixed, (std::map<std::string, std::string>{{"Close", "Zu"}, {"Open", "Offen"}}));
    r = zocat("export --mo --template plain.de");
    EXPECT_EQ(r.status, 2);
}

// ---- real catalogues: gettext's .mo files on this machine ----------------

// The translations of a PO file that gettext's tools wrote (msgunfmt,
// msgconv): every entry without context or plural forms, the header and
// untranslated ones left out.  (Read here rather than from a .mo file,
// whose texts with system-dependent directives such as %Id lie in a table
// of their own.)
std::map<std::string, std::string> po_translations(const std::string &text)
{
    std::vector<zocat::po::Message> v;
    zocat::po::Error err;
    EXPECT_TRUE(zocat::po::read(text, &v, &err)) << err.line << ": " << err.text;
    std::map<std::string, std::string> m;
    for (const zocat::po::Message &e : v)
        if (!e.is_header() && !e.obsolete && !e.has_msgctxt && !e.has_plural && !e.fuzzy() &&
            !e.msgstr.empty() && !e.msgstr[0].empty())
            m[e.msgid] = e.msgstr[0];
    return m;
}

// The .mo files under /usr/share/locale, in name order: every one of at most
// max_bytes, or count of them spread over the list (count 0: all).
std::vector<std::string> sample_of_mo_files(size_t count, uintmax_t max_bytes)
{
    std::vector<std::string> all;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/locale", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".mo" && it->is_regular_file(ec) && it->file_size(ec) <= max_bytes)
            all.push_back(it->path());
    std::sort(all.begin(), all.end());
    if (count == 0 || all.size() <= count)
        return all;
    std::vector<std::string> some;
    for (size_t i = 0; i < count; i++)
        some.push_back(all[i * all.size() / count]);
    return some;
}

size_t env_number(const char *name, size_t otherwise)
{
    const char *v = getenv(name);
    return v != nullptr && *v != '\0' ? strtoull(v, nullptr, 10) : otherwise;
}

// The .mo files a test takes: ZOCAT_MO_FILE names one; else a sample of
// ZOCAT_MO_COUNT (0: all; default count) files of at most
// ZOCAT_MO_MAX_BYTES (default max_bytes) bytes.
std::vector<std::string> chosen_mo_files(size_t count, uintmax_t max_bytes)
{
    if (const char *one = getenv("ZOCAT_MO_FILE"); one != nullptr && *one != '\0')
        return {one};
    return sample_of_mo_files(env_number("ZOCAT_MO_COUNT", count),
                              env_number("ZOCAT_MO_MAX_BYTES", max_bytes));
}

// msgunfmt makes a PO file of each .mo (in its own charset), zocat imports
// it, and every translation that a catalogue line can hold loads with the
// text gettext shows: the .mo's, converted to UTF-8 by gettext's msgconv.
// Only a translation that makes printf misread its key's arguments may be
// refused, and import must say so.
// ZOCAT_MO_COUNT (0: all) and ZOCAT_MO_MAX_BYTES choose the files, or
// ZOCAT_MO_FILE names one.
TEST_F(ZocatImport, RealCataloguesLoseNoTranslation)
{
    for (const char *p : {"msgunfmt", "msgconv", "msgfmt"})
        if (!have_program(p))
            GTEST_SKIP() << p << " (gettext) not installed";
    std::vector<std::string> mos = chosen_mo_files(6, 40000);
    if (mos.empty())
        GTEST_SKIP() << "no .mo files under /usr/share/locale";
    unsigned long files = 0, entries = 0, holdable = 0, loaded = 0, fuzzy_after_export = 0;
    unsigned long macro_keys = 0, macro_loaded = 0, refused = 0;
    for (const std::string &mo : mos) {
        SCOPED_TRACE(mo);
        Output g = run_in(dir, "(msgunfmt -o in.po " + sh_quoted(mo) +
                                   " && msgconv -t UTF-8 -o utf8.po in.po)",
                          dir + "/.gerr");
        if (g.status != 0) {
            printf("%s: gettext's tools fail (%s), not tried\n", mo.c_str(), g.err.c_str());
            continue;
        }
        Output r = zocat("import -o app.xx in.po");
        if (r.status == 2 && r.err.find("unknown charset") != std::string::npos) {
            printf("%s: %s", mo.c_str(), r.err.c_str()); // an emulated target without the charset
            continue;
        }
        ASSERT_NE(r.status, 2) << r.err;
        ASSERT_EQ(load("app", "xx"), 0);
        std::map<std::string, std::string> got = translations();
        files++;
        // Back to PO with export: msgfmt -c accepts it, and the .mo holds
        // every entry but those export reported as errors (written fuzzy).
        Output x = zocat("export -o ex.po app.xx");
        Output m = run_in(dir, "(msgfmt -c -o ex.mo ex.po && msgunfmt -o back.po ex.mo)", dir + "/.merr");
        ASSERT_EQ(m.status, 0) << m.err;
        // msgunfmt writes the macros as %<PRIu64>; the catalogue holds them expanded
        std::map<std::string, std::string> back;
        for (const auto &[key, value] : po_translations(read("back.po")))
            back[zocat::expand_pri(key)] = zocat::expand_pri(value);
        for (const auto &[key, value] : got)
            if (back.count(key) == 0 || back[key] != value) {
                fuzzy_after_export++;
                EXPECT_NE(x.out.find("error: the printf directives of the value of " +
                                     zocat::shown(key)), std::string::npos)
                    << "lost after export: " << testing::PrintToString(key) << "\n" << x.out;
            }
        for (const auto &[key, value] : po_translations(read("utf8.po"))) {
            entries++;
            std::string line;
            // Texts with a line end or NUL byte have no catalogue line.
            if (!zocat::catalogue_line(key, value, &line))
                continue;
            // gettext's %<PRIu64> keys, which the C library expands when it
            // loads them: so does the loader (#zolocale inttypes), unless
            // import said why it left one out (msgunfmt marks them c-format).
            if (zocat::has_pri_macro(key)) {
                macro_keys++;
                auto it = got.find(zocat::expand_pri(key));
                if (it != got.end() && it->second == zocat::expand_pri(value))
                    macro_loaded++;
                else
                    EXPECT_NE(r.out.find(zocat::shown(key) + " left out"), std::string::npos) << r.out;
                continue;
            }
            holdable++;
            auto it = got.find(key);
            if (it != got.end() && it->second == value)
                loaded++;
            else if (r.out.find(zocat::shown(key) + " left out, unsafe as a printf format") !=
                     std::string::npos)
                refused++; // said so, with the reason
            else
                ADD_FAILURE() << "lost: " << testing::PrintToString(key) << " = "
                              << testing::PrintToString(value) << "\n" << r.out;
        }
        zo_setlocale(nullptr, nullptr);
    }
    printf("%lu .mo files, %lu translations, %lu a catalogue line can hold (and %lu with gettext's "
           "%%<PRI...> macros, %lu of them loaded expanded), %lu of them loaded with gettext's text "
           "and %lu refused as unsafe printf formats; exported again, %lu written fuzzy for printf "
           "directives that do not fit\n", files, entries, holdable, macro_keys, macro_loaded, loaded,
           refused, fuzzy_after_export);
}


// Every lookup of a real .mo file, through the C library (gettext,
// pgettext, ngettext, npgettext on the .mo itself) and through the library
// on what msgunfmt and zocat import make of it: the same text for every
// entry, context and plural form (n from 0 to 1000 and larger n up to
// 10^6), and the same fallbacks for a key, a context and a plural the file
// lacks.  Only an entry import reports as refused (unsafe as a printf
// format, or bytes not valid in the charset, where the C library passes
// them on unconverted) may differ.  ZOCAT_MO_COUNT (0: all), ZOCAT_MO_MAX_BYTES and
// ZOCAT_MO_FILE choose the files as above.
TEST_F(ZocatImport, RealCataloguesLookUpAsTheCLibrary)
{
    if (!have_program("msgunfmt"))
        GTEST_SKIP() << "msgunfmt (gettext) not installed";
    if (setlocale(LC_ALL, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale";
    std::vector<std::string> mos = chosen_mo_files(12, 60000);
    if (mos.empty())
        GTEST_SKIP() << "no .mo files under /usr/share/locale";
    setenv("LANGUAGE", "xx", 1);
    std::filesystem::create_directories(dir + "/mo/xx/LC_MESSAGES");
    std::vector<unsigned long> ns;
    for (unsigned long n = 0; n <= 1000; n++)
        ns.push_back(n);
    for (unsigned long n : {1001ul, 1011ul, 1021ul, 10000ul, 12345ul, 100000ul, 100001ul, 1000000ul})
        ns.push_back(n);
    unsigned long files = 0, plain = 0, context = 0, plural = 0, refused = 0, same = 0, differ = 0,
                  macros = 0;
    unsigned long fallbacks = 0, unfaithful = 0;
    for (size_t f = 0; f < mos.size(); f++) {
        const std::string &mo = mos[f];
        SCOPED_TRACE(mo);
        std::string domain = "mo" + std::to_string(f);
        std::filesystem::copy_file(mo, dir + "/mo/xx/LC_MESSAGES/" + domain + ".mo",
                                   std::filesystem::copy_options::overwrite_existing);
        // (msgunfmt writes no file for a .mo without entries)
        Output g = run_in(dir, "rm -f in.po app.xx && msgunfmt -o in.po " + sh_quoted(mo) +
                                   " && touch in.po", dir + "/.gerr");
        std::vector<zocat::po::Message> messages;
        zocat::po::Error err;
        if (g.status != 0 || !zocat::po::read(read("in.po"), &messages, &err)) {
            printf("%s: not read (%s%s), not tried\n", mo.c_str(), g.err.c_str(), err.text.c_str());
            continue;
        }
        Output r = zocat("import -o app.xx in.po");
        if (r.status == 2 && r.err.find("unknown charset") != std::string::npos)
            continue; // an emulated target without the charset
        ASSERT_NE(r.status, 2) << r.err;
        std::set<unsigned long> reported; // PO lines import refused
        for (size_t at = 0; (at = r.out.find("in.po:", at)) != std::string::npos; at++)
            reported.insert(strtoul(r.out.c_str() + at + 6, nullptr, 10));
        if (int32_t rc = load("app", "xx"); rc != 0) {
            ADD_FAILURE() << "the imported catalogue does not load: " << rc << "\n" << r.err;
            continue;
        }
        bindtextdomain(domain.c_str(), (dir + "/mo").c_str());
        bind_textdomain_codeset(domain.c_str(), "UTF-8");
        files++;
        auto c_lookup = [&](const std::string &joined, const char *key, const char *pl,
                            unsigned long n) -> std::string {
            const char *t = pl == nullptr ? dgettext(domain.c_str(), joined.c_str())
                                          : dngettext(domain.c_str(), joined.c_str(), pl, n);
            return t == joined.c_str() ? key : t; // pgettext's fallback: the key
        };
        for (const zocat::po::Message &m : messages) {
            if (m.is_header() || m.obsolete || m.msgstr.empty() || m.msgstr[0].empty())
                continue;
            // gettext's %<PRIu64> macros: the program's texts are the expanded ones
            const std::string id = zocat::expand_pri(m.msgid), id_plural = zocat::expand_pri(m.msgid_plural);
            macros += zocat::has_pri_macro(m.msgid);
            std::string joined = m.has_msgctxt ? m.msgctxt + '\x04' + id : id;
            const char *ctx = m.has_msgctxt ? m.msgctxt.c_str() : nullptr, *key = id.c_str();
            (m.has_plural ? plural : m.has_msgctxt ? context : plain)++;
            // msgunfmt drops bytes not valid in the charset it assumes for
            // a .mo without one, which the C library passes on as they are:
            // such an entry of its PO file is not the .mo's.
            if (!m.has_plural && c_lookup(joined, key, nullptr, 0) != zocat::expand_pri(m.msgstr[0])) {
                unfaithful++;
                continue;
            }
            bool ok = true;
            auto ours = [&](const char *pl, unsigned long n) -> std::string {
                if (pl == nullptr)
                    return ctx ? zo_pgetsymbol(ctx, key) : zo_getsymbol(key);
                return ctx ? zo_npgetsymbol(ctx, key, pl, n) : zo_ngetsymbol(key, pl, n);
            };
            ok = ours(nullptr, 0) == c_lookup(joined, key, nullptr, 0);
            if (m.has_plural)
                for (unsigned long n : ns)
                    ok = ok && ours(id_plural.c_str(), n) == c_lookup(joined, key, id_plural.c_str(), n);
            if (ok)
                same++;
            else if (reported.count(m.line) != 0 || (!m.fault.empty() && reported.count(m.fault_line) != 0))
                refused++; // unsafe as a format, or bytes not valid in the charset
            else {
                differ++;
                ADD_FAILURE() << "differs from the C library: " << testing::PrintToString(joined);
            }
        }
        // Keys the file lacks: the key, or the plural for n != 1.
        for (unsigned long n : {0ul, 1ul, 2ul, 5ul}) {
            const char *k = "no such key \x01", *pl = "no such keys \x01";
            EXPECT_EQ(std::string(zo_ngetsymbol(k, pl, n)), c_lookup(k, k, pl, n));
            EXPECT_EQ(std::string(zo_npgetsymbol("no ctx", k, pl, n)),
                      c_lookup(std::string("no ctx\x04") + k, k, pl, n));
            EXPECT_EQ(std::string(zo_pgetsymbol("no ctx", k)),
                      c_lookup(std::string("no ctx\x04") + k, k, nullptr, 0));
            fallbacks += 3;
        }
        zo_setlocale(nullptr, nullptr);
    }
    unsetenv("LANGUAGE");
    setlocale(LC_ALL, "C");
    printf("%lu .mo files: %lu plain, %lu context and %lu plural entries (%lu with %%<PRI...> "
           "macros); %lu look up as the C library's, %lu refused by import (reported), %lu differ, "
           "%lu not msgunfmt's text; %lu fallbacks alike\n",
           files, plain, context, plural, macros, same, refused, differ, unfaithful, fallbacks);
}


// The whole round trip on real .mo files: msgunfmt, import, export, and
// msgfmt -c, which must accept what export writes; msgunfmt of its .mo
// then holds every entry of the first, contexts, msgid_plural and forms
// included, but for those import refused or export wrote fuzzy, each said so.
TEST_F(ZocatImport, RealCataloguesRoundTripWithContextsAndPlurals)
{
    for (const char *p : {"msgunfmt", "msgfmt"})
        if (!have_program(p))
            GTEST_SKIP() << p << " (gettext) not installed";
    std::vector<std::string> mos = chosen_mo_files(12, 60000);
    if (mos.empty())
        GTEST_SKIP() << "no .mo files under /usr/share/locale";
    // Each translated entry: "context\x04msgid" (or the msgid) to msgid_plural and forms.
    auto entries = [](const std::string &text) {
        std::map<std::string, std::pair<std::string, std::vector<std::string>>> m;
        std::vector<zocat::po::Message> msgs;
        zocat::po::Error err;
        EXPECT_TRUE(zocat::po::read(text, &msgs, &err)) << err.line << ": " << err.text;
        for (const zocat::po::Message &x : msgs)
            if (!x.is_header() && !x.obsolete && !x.msgstr.empty() && !x.msgstr[0].empty())
                m[x.has_msgctxt ? x.msgctxt + '\x04' + x.msgid : x.msgid] = {x.msgid_plural, x.msgstr};
        return m;
    };
    unsigned long files = 0, kept = 0, refused = 0, fuzzy = 0, contexts = 0, plurals = 0;
    for (const std::string &mo : mos) {
        SCOPED_TRACE(mo);
        Output g = run_in(dir, "rm -f in.po && msgunfmt -o in.po " + sh_quoted(mo) + " && touch in.po",
                          dir + "/.gerr");
        if (g.status != 0)
            continue;
        Output r = zocat("import -o app.xx in.po");
        if (r.status == 2)
            continue; // a charset this target lacks, or nothing to write
        Output x = zocat("export -o ex.po app.xx");
        Output m = run_in(dir, "(msgfmt -c -o ex.mo ex.po && rm -f back.po && msgunfmt -o back.po ex.mo "
                               "&& touch back.po)", dir + "/.merr");
        ASSERT_EQ(m.status, 0) << m.err;
        files++;
        auto before = entries(read("in.po")), after = entries(read("back.po"));
        for (const auto &[key, e] : before) {
            std::string msgid = key.substr(key.find('\x04') + 1);
            auto it = after.find(key);
            std::vector<std::string> forms = e.second;
            if (it != after.end() && forms.size() < it->second.second.size())
                forms.resize(it->second.second.size(), forms[0]); // the forms lookups show
            if (it != after.end() && it->second.first == e.first && it->second.second == forms) {
                kept++;
                contexts += key.find('\x04') != std::string::npos;
                plurals += !e.first.empty();
            } else if (r.out.find(zocat::shown(msgid) + " left out") != std::string::npos) {
                refused++; // import said why (gettext's %<PRI...> keys among them)
            } else if (x.out.find("the printf directives of the value of") != std::string::npos &&
                       x.out.find(zocat::shown_key(key)) != std::string::npos) {
                fuzzy++;
            } else {
                ADD_FAILURE() << "lost in the round trip: " << testing::PrintToString(key);
            }
        }
    }
    printf("%lu .mo files: %lu entries kept through import, export and msgfmt -c (%lu in a context, "
           "%lu with plural forms), %lu refused by import, %lu written fuzzy by export\n",
           files, kept, contexts, plurals, refused, fuzzy);
}

// A plain catalogue converted from a .mo file holds its contexts as keys
// with the byte 0x04, which msgfmt refuses inside a msgid: export writes
// them as msgctxt.
TEST_F(ZocatExport, KeysWithTheContextByteBecomeMsgctxt)
{
    write("app.de", "Menu\x04Open=\xc3\x96" "ffnen\nOpen=Offen\n\x04" "Empty context=leer\n");
    Output x = zocat("export -o ex.po app.de");
    EXPECT_EQ(x.status, 0) << x.out;
    std::string po = read("ex.po");
    EXPECT_NE(po.find("msgctxt \"Menu\"\nmsgid \"Open\"\nmsgstr \"\xc3\x96" "ffnen\"\n"), std::string::npos) << po;
    EXPECT_NE(po.find("msgctxt \"\"\nmsgid \"Empty context\"\n"), std::string::npos) << po;
    if (!have_program("msgfmt"))
        GTEST_SKIP() << "msgfmt (gettext) not installed";
    Output m = run_in(dir, "msgfmt -c -o ex.mo ex.po", dir + "/.merr");
    EXPECT_EQ(m.status, 0) << m.err;
}

} // namespace
