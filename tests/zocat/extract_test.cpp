// SPDX-License-Identifier: MIT
// zocat extract, run as a program on small sources: the template's entries
// and references, the catalogue it writes (loaded back through the
// library), its reports and exit statuses, and, where xgettext is
// installed, the same keys and lines as xgettext finds.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <zolocale.h>

#include "po.h"
#include "zocat_run.h"

using namespace std::string_literals;
using namespace zocat_run;
namespace fs = std::filesystem;

namespace {

const std::string fixtures = ZOCAT_FIXTURES "/extract";

// One PO entry as the tests compare it.
struct PoEntry {
    std::string msgid;
    std::vector<std::string> refs; // every FILE:LINE, in order
    bool c_format = false;
    std::string context = "\x01"; // msgctxt, or \x01 for none
    std::string plural = "\x01";  // msgid_plural, or \x01 for none
    size_t forms = 1;             // msgstr, or msgstr[0], msgstr[1], ...
    bool operator==(const PoEntry &o) const
    {
        return msgid == o.msgid && refs == o.refs && c_format == o.c_format && context == o.context &&
               plural == o.plural && forms == o.forms;
    }
};

std::ostream &operator<<(std::ostream &os, const PoEntry &e)
{
    if (e.context != "\x01")
        os << testing::PrintToString(e.context) << " | ";
    os << testing::PrintToString(e.msgid);
    if (e.plural != "\x01")
        os << " / " << testing::PrintToString(e.plural);
    os << " forms " << e.forms << (e.c_format ? " c-format" : "");
    for (const auto &r : e.refs)
        os << " " << r;
    return os;
}

// The entries of a PO text, the header left out; none when it does not read.
std::vector<PoEntry> po_entries(const std::string &text)
{
    std::vector<zocat::po::Message> msgs;
    zocat::po::Error err;
    EXPECT_TRUE(zocat::po::read(text, &msgs, &err)) << err.line << ": " << err.text << "\n" << text;
    std::vector<PoEntry> v;
    for (const auto &m : msgs)
        if (!m.is_header())
            v.push_back({m.msgid, m.references, m.has_flag("c-format"), m.has_msgctxt ? m.msgctxt : "\x01",
                         m.has_plural ? m.msgid_plural : "\x01", m.msgstr.size()});
    return v;
}

// The header entry's msgstr.
std::string po_header(const std::string &text)
{
    std::vector<zocat::po::Message> msgs;
    zocat::po::Error err;
    if (!zocat::po::read(text, &msgs, &err) || msgs.empty() || !msgs[0].is_header())
        return "";
    return msgs[0].msgstr.at(0);
}

// The entries of a PO text by context and key, as two templates are compared.
std::map<std::string, PoEntry> by_id(const std::string &text)
{
    std::map<std::string, PoEntry> m;
    for (const PoEntry &e : po_entries(text))
        m[e.context + '\x04' + e.msgid] = e;
    return m;
}

class ZocatExtract : public ZocatTest {
protected:
    // zocat extract with the shell-quoted args, run in cwd (the scratch directory by default).
    Output extract(const std::string &args, const std::string &cwd = "")
    {
        return zocat_in(cwd.empty() ? dir : cwd, "extract " + args);
    }
};

// The two fixture sources give one entry per distinct key in order of first
// use, a reference for every use, c-format where the key has directives.
TEST_F(ZocatExtract, TemplateOfTheFixtures)
{
    Output r = extract("-k _ -k tr app.c widget.cpp", fixtures);
    EXPECT_EQ(r.status, 1); // the fixtures hold calls that are no look-up of a literal
    EXPECT_EQ(r.err,
              "app.c:31: warning: the first argument of zo_getsymbol is not a string literal: no key taken\n"
              "widget.cpp:24: warning: the first argument of tr is not a string literal: no key taken\n");
    const std::vector<PoEntry> want = {
        {"Settings", {"app.c:7"}},
        {"Good morning", {"app.c:15", "app.c:30"}},
        {"Good evening", {"app.c:15"}},
        {"%d files in %s\n", {"app.c:22"}, true},
        {"Progress: 100%%", {"app.c:23"}, true},
        {"A long text that goes on over two lines", {"app.c:24"}},
        {"Tab\there, quote \" and backslash \\", {"app.c:27"}},
        {"Caf\xc3\xa9 ABC", {"app.c:28"}},
        {"Smile \xf0\x9f\x98\x80", {"app.c:29"}},
        {"Line one\nLine two", {"app.c:32"}},
        {"Spliced", {"app.c:34"}},
        {"Open", {"widget.cpp:18", "widget.cpp:22"}},
        {"C:\\path\\to", {"widget.cpp:19"}},
        {"File (recent)", {"widget.cpp:20"}},
        {"Save as\xe2\x80\xa6", {"widget.cpp:21"}},
        {"%s of %ld bytes", {"widget.cpp:25"}, true},
    };
    EXPECT_EQ(po_entries(r.out), want);
    std::string header = po_header(r.out);
    EXPECT_NE(header.find("Content-Type: text/plain; charset=UTF-8\n"), std::string::npos) << header;
    EXPECT_EQ(header.find("Creation-Date"), std::string::npos) << "no dates: builds are reproducible";
    EXPECT_EQ(extract("-k _ -k tr app.c widget.cpp", fixtures).out, r.out);
}

// Where xgettext is installed it is the judge: the same keys, each with the
// same references and the same c-format mark, on the fixture sources
// (corners.cpp holds the lexing corners: quotes in character literals,
// digit separators, splices; formats.c keys that are printf formats and
// keys that are not).
TEST_F(ZocatExtract, SameKeysAndLinesAsXgettext)
{
    if (!have_program("xgettext"))
        GTEST_SKIP() << "xgettext is not installed";
    const std::string sources = "app.c widget.cpp corners.cpp formats.c";
    Output ours = extract("-k _ -k tr " + sources, fixtures);
    Output theirs = run_in(fixtures,
                           "xgettext -k --keyword=zo_getsymbol --keyword=_ --keyword=tr "
                           "--from-code=UTF-8 -L C++ -o - " + sources,
                           dir + "/.xerr");
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    EXPECT_EQ(by_id(ours.out), by_id(theirs.out));
    EXPECT_FALSE(by_id(ours.out).empty());
}

// Literals joined with <inttypes.h>'s printf macros are one key, the
// macros spelt %<NAME> as xgettext spells them, and c-format; a name that
// is no such macro is no literal.  --catalog declares that the loader
// expands them, so that the program's expanded keys find themselves.
TEST_F(ZocatExtract, InttypesMacros)
{
    Output r = extract("-k _ inttypes.c", fixtures);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string none = "\x01";
    const std::vector<PoEntry> want = {
        {"%<PRIu64> bytes free\n", {"inttypes.c:11"}, true},
        {"%+5<PRIdMAX> at %#<PRIxPTR>", {"inttypes.c:12"}, true},
        {"id %-8<PRIuLEAST32>|port %<PRIu16> (%s)", {"inttypes.c:13"}, true},
        {"%<PRIu64> file", {"inttypes.c:14"}, true, none, "%<PRIu64> files", 2},
        {"%<PRIX64> sectors, 100%%", {"inttypes.c:15"}, true, "Disk"},
        {"%1$<PRIo32> and %2$<PRIiFAST8>", {"inttypes.c:16"}, true},
    };
    EXPECT_EQ(po_entries(r.out), want);

    write("s.c", "zo_getsymbol(\"%\" PRIu64x \" B\");\nzo_getsymbol(PRIu64);\n"
                 "zo_getsymbol(\"%\" PRIu64 \" kB\");\n");
    r = extract("s.c");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "s.c:1: warning: the first argument of zo_getsymbol is not a string literal: no key taken\n"
                     "s.c:2: warning: the first argument of zo_getsymbol is not a string literal: no key taken\n");
    EXPECT_EQ(po_entries(r.out), (std::vector<PoEntry>{{"%<PRIu64> kB", {"s.c:3"}, true}}));
    r = extract("--catalog s.c");
    EXPECT_EQ(r.out, "#zolocale escapes\n#zolocale inttypes\n%<PRIu64> kB=%<PRIu64> kB\n");
}

// xgettext is the judge of the same fixture.
TEST_F(ZocatExtract, InttypesMacrosAsXgettext)
{
    if (!have_program("xgettext"))
        GTEST_SKIP() << "xgettext is not installed";
    Output ours = extract("-k _ inttypes.c", fixtures);
    Output theirs = run_in(fixtures,
                           "xgettext -k --keyword=_ --keyword=zo_getsymbol --keyword=zo_ngetsymbol:1,2 "
                           "--keyword=zo_pgetsymbol:1c,2 --from-code=UTF-8 -L C -o - inttypes.c",
                           dir + "/.xerr");
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    EXPECT_EQ(by_id(ours.out), by_id(theirs.out));
    EXPECT_EQ(by_id(ours.out).size(), 6u);
}

// The keywords of plurals.cpp beyond the ones extract knows.
const std::string plural_keywords = "-k N_:1,2 -k P_:1c,2 -k NP_:1c,2,3 -k log_text:3";

// Plural and context calls, the known ones and those given with -k: an
// entry per context and key, msgid_plural and two forms for a plural, the
// line of the key's literal, c-format where key or plural is a format.
TEST_F(ZocatExtract, PluralsAndContexts)
{
    Output r = extract(plural_keywords + " plurals.cpp", fixtures);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plurals.cpp:22: warning: the second argument of zo_ngetsymbol is not a string "
                     "literal: no key taken\n");
    const std::string none = "\x01";
    const std::vector<PoEntry> want = {
        {"%lu file\n", {"plurals.cpp:7"}, true, none, "%lu files\n", 2},
        {"Open", {"plurals.cpp:8", "plurals.cpp:14"}, false, "Menu"},
        {"Open", {"plurals.cpp:9"}, false, "Dialog"},
        {"%lu new message", {"plurals.cpp:10", "plurals.cpp:15"}, true, "Inbox", "%lu new messages", 2},
        {"Room: %s\n", {"plurals.cpp:12"}, true},
        {"one day", {"plurals.cpp:13"}, true, none, "%lu days", 2},
        {"%lu week", {"plurals.cpp:16"}, true, none, "%lu weeks", 2},
        {"%s is full", {"plurals.cpp:18"}, true},
        {"%lu seat left", {"plurals.cpp:19"}, true, none, "%lu seats left", 2},
        {"one file", {"plurals.cpp:20"}, false, none, "other files", 2},
        {"%d year", {"plurals.cpp:23"}, true, none, "%d years", 2},
        {"Open", {"plurals.cpp:24"}, false, "Verb"},
        {"%d recent file", {"plurals.cpp:25"}, true, "Menu", "%d recent files", 2},
        {"Started", {"plurals.cpp:27"}},
        {"Empty context", {"plurals.cpp:28"}, false, ""},
        {"%s done", {"plurals.cpp:29"}, true, "Status"},
    };
    EXPECT_EQ(po_entries(r.out), want);
}

// xgettext, given the same keywords, finds the same entries in plurals.cpp.
TEST_F(ZocatExtract, PluralsAndContextsAsXgettext)
{
    if (!have_program("xgettext"))
        GTEST_SKIP() << "xgettext is not installed";
    Output ours = extract(plural_keywords + " plurals.cpp", fixtures);
    std::string keywords;
    for (const char *k : {"N_:1,2", "P_:1c,2", "NP_:1c,2,3", "log_text:3", "zo_getsymbol", "zo_pgetsymbol:1c,2", "zo_ngetsymbol:1,2",
                          "zo_npgetsymbol:1c,2,3", "tr", "tr_ctx:1c,2", "tr_n:1,2", "tr_nctx:1c,2,3",
                          "tr_format", "tr_format_ctx:1c,2", "tr_format_n:1,2", "tr_format_nctx:1c,2,3",
                          "tr_snprintf:3", "tr_vsnprintf:3", "tr_snprintf_n:3,4", "tr_vsnprintf_n:3,4"})
        keywords += " --keyword="s + k;
    Output theirs = run_in(fixtures, "xgettext -k " + keywords + " --from-code=UTF-8 -L C++ -o - plurals.cpp",
                           dir + "/.xerr");
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    EXPECT_EQ(by_id(ours.out), by_id(theirs.out));
    EXPECT_EQ(by_id(ours.out).size(), 16u);
}

// --add-comments[=TAG] and -c[TAG]: the comments before a call, as #.
// lines.  A comment counts when only blank lines or the code before it on
// its line stand between it and the key; a line of other code after it
// drops it.  With a tag, the comment lines from the tag on.  Where xgettext
// is installed, it writes the same #. lines for the same sources.
TEST_F(ZocatExtract, TranslatorsCommentsAsXgettextTakesThem)
{
    const std::string src =
        "/* TRANSLATORS: the greeting\n * on two lines */\nzo_getsymbol(\"Hello\");\n"
        "// TRANSLATORS: one\n// and two\nzo_getsymbol(\"Bye\");\n"
        "/* not tagged */\nzo_getsymbol(\"Plain\");\n"
        "int x; /* TRANSLATORS: after code, then a blank line */\n\nzo_getsymbol(\"Far\");\n"
        "zo_getsymbol(\"Same\"); /* TRANSLATORS: after */\n"
        "/* TRANSLATORS: before */ zo_getsymbol(\"Inline\");\n"
        "/* TRANSLATORS: dropped by the line of code after it */\nfoo();\nzo_getsymbol(\"Other\");\n"
        "/* TRANSLATORS: the call's line is code */\nzo_getsymbol(\n  \"Split\");\n"
        "/* note: TRANSLATORS: from the tag on */\nzo_getsymbol(\"Mid\");\n"
        "/* TRANSLATORS: para one\n\n   para two */\nzo_getsymbol(\"Para\");\n"
        "/* TRANSLATORS: use one */\nzo_getsymbol(\"Dup\");\n"
        "/* TRANSLATORS: use two */\nzo_getsymbol(\"Dup\");\n"
        "zo_ngetsymbol(/* TRANSLATORS: in the call */ \"file\", \"files\", n);\n";
    write("c.c", src);
    static const struct {
        const char *option;
        std::map<std::string, std::vector<std::string>> notes; // by msgid; the others have none
    } cases[] = {
        {"--add-comments=TRANSLATORS:",
         {{"Hello", {"TRANSLATORS: the greeting", "* on two lines"}},
          {"Bye", {"TRANSLATORS: one", "and two"}},
          {"Far", {"TRANSLATORS: after code, then a blank line"}},
          {"Inline", {"TRANSLATORS: after", "TRANSLATORS: before"}},
          {"Mid", {"TRANSLATORS: from the tag on"}},
          {"Para", {"TRANSLATORS: para one", "", "para two"}},
          {"Dup", {"TRANSLATORS: use one", "TRANSLATORS: use two"}},
          {"file", {"TRANSLATORS: in the call"}}}},
        {"-c",
         {{"Hello", {"TRANSLATORS: the greeting", "* on two lines"}},
          {"Bye", {"TRANSLATORS: one", "and two"}},
          {"Plain", {"not tagged"}},
          {"Far", {"TRANSLATORS: after code, then a blank line"}},
          {"Inline", {"TRANSLATORS: after", "TRANSLATORS: before"}},
          {"Mid", {"note: TRANSLATORS: from the tag on"}},
          {"Para", {"TRANSLATORS: para one", "", "para two"}},
          {"Dup", {"TRANSLATORS: use one", "TRANSLATORS: use two"}},
          {"file", {"TRANSLATORS: in the call"}}}},
    };
    bool judge = have_program("xgettext");
    for (const auto &c : cases) {
        Output r = extract(std::string(c.option) + " c.c");
        EXPECT_EQ(r.status, 0) << c.option << ": " << r.err;
        std::vector<zocat::po::Message> msgs;
        zocat::po::Error err;
        ASSERT_TRUE(zocat::po::read(r.out, &msgs, &err)) << err.text;
        std::map<std::string, std::vector<std::string>> got;
        for (const auto &m : msgs)
            if (!m.is_header() && !m.extracted.empty())
                got[m.msgid] = m.extracted;
        EXPECT_EQ(got, c.notes) << c.option;
        EXPECT_NE(r.out.find("\n#.\n#. para two\n"), std::string::npos) << "a blank line is \"#.\"";
        if (!judge)
            continue;
        Output x = run_in(dir, "(xgettext -k -kzo_getsymbol -kzo_ngetsymbol:1,2 "s + c.option +
                                   " -o - c.c | grep '^#[.]')", dir + "/.xerr");
        std::string ours;
        for (size_t at = 0; at < r.out.size();) {
            size_t lf = r.out.find('\n', at);
            std::string line = r.out.substr(at, lf - at + 1);
            if (line.compare(0, 2, "#.") == 0)
                ours += line;
            at = lf + 1;
        }
        EXPECT_EQ(ours, x.out) << c.option << ": " << read(".xerr");
    }
    Output plain = extract("c.c");
    EXPECT_EQ(plain.out.find("#."), std::string::npos); // none without the option
    if (!judge)
        GTEST_SKIP() << "xgettext is not installed: zocat's notes checked alone";
}

// The lookups of a catalogue by name take their keys after the name, which
// is never a key, and zo::Catalog's methods are known as the free calls of
// zolocale.hpp: netlib.tr("...") as tr("...").  xgettext, given the same
// keywords, finds the same entries.
TEST_F(ZocatExtract, CatalogueByName)
{
    write("net.cpp", "static constexpr zo::Catalog netlib{\"netlib\"};\n"
                     "puts(zo_dgetsymbol(\"netlib\", \"Connected\"));\n"
                     "puts(zo_dpgetsymbol(\"netlib\", \"Link\", \"Up\"));\n"
                     "printf(zo_dngetsymbol(\"netlib\", \"%lu peer\", \"%lu peers\", n), n);\n"
                     "printf(zo_dnpgetsymbol(nullptr, \"Link\", \"%lu hop\", \"%lu hops\", n), n);\n"
                     "puts(netlib.tr(\"Offline\"));\n"
                     "puts(netlib.tr_ctx(\"Link\", \"Down\"));\n"
                     "printf(netlib.tr_n(\"%lu packet\", \"%lu packets\", n), n);\n"
                     "printf(net->tr_nctx(\"Queue\", \"%lu frame\", \"%lu frames\", n), n);\n"
                     "printf(netlib.tr_format(\"%d ms\"), ms);\n"
                     "netlib.tr_snprintf(buf, sizeof buf, \"%s is down\", host);\n"
                     "netlib.tr_snprintf_n(buf, sizeof buf, \"%lu retry\", \"%lu retries\", n, n);\n"
                     "zo::Catalog{\"netlib\"}.tr_format_ctx(\"Status\", \"Idle\");\n"
                     "puts(zo_dgetsymbol(\"netlib\", key));\n"
                     "puts(zo_dpgetsymbol(\"netlib\", \"Link\", key));\n");
    Output r = extract("net.cpp");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "net.cpp:14: warning: the second argument of zo_dgetsymbol is not a string literal: "
                     "no key taken\n"
                     "net.cpp:15: warning: the third argument of zo_dpgetsymbol is not a string literal: "
                     "no key taken\n");
    const std::string none = "\x01";
    const std::vector<PoEntry> want = {
        {"Connected", {"net.cpp:2"}},
        {"Up", {"net.cpp:3"}, false, "Link"},
        {"%lu peer", {"net.cpp:4"}, true, none, "%lu peers", 2},
        {"%lu hop", {"net.cpp:5"}, true, "Link", "%lu hops", 2},
        {"Offline", {"net.cpp:6"}},
        {"Down", {"net.cpp:7"}, false, "Link"},
        {"%lu packet", {"net.cpp:8"}, true, none, "%lu packets", 2},
        {"%lu frame", {"net.cpp:9"}, true, "Queue", "%lu frames", 2},
        {"%d ms", {"net.cpp:10"}, true},
        {"%s is down", {"net.cpp:11"}, true},
        {"%lu retry", {"net.cpp:12"}, true, none, "%lu retries", 2},
        {"Idle", {"net.cpp:13"}, false, "Status"},
    };
    EXPECT_EQ(po_entries(r.out), want);

    if (!have_program("xgettext"))
        GTEST_SKIP() << "xgettext is not installed";
    std::string keywords;
    for (const char *k : {"zo_dgetsymbol:2", "zo_dpgetsymbol:2c,3", "zo_dngetsymbol:2,3", "zo_dnpgetsymbol:2c,3,4",
                          "tr", "tr_ctx:1c,2", "tr_n:1,2", "tr_nctx:1c,2,3", "tr_format", "tr_format_ctx:1c,2",
                          "tr_snprintf:3", "tr_snprintf_n:3,4"})
        keywords += " --keyword="s + k;
    Output theirs = run_in(dir, "xgettext -k " + keywords + " --from-code=UTF-8 -L C++ -o - net.cpp",
                           dir + "/.xerr");
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    EXPECT_EQ(by_id(r.out), by_id(theirs.out));
}

// The catalogue of key=key lines loads back through the library as every
// key translating to itself, however much quoting a key needs.
TEST_F(ZocatExtract, CatalogueLoadsBackToItsKeys)
{
    const std::vector<std::string> keys = {
        "Plain", " leading space", "trailing space ", "a=b", "#hash", "'single'", "\"double\"",
        "both ' and \" quotes", "tab\tinside", "carriage\rreturn", "100%", "\xc3\x9c" "ber",
    };
    std::string src;
    for (const std::string &k : keys) {
        src += "zo_getsymbol(\"";
        for (char c : k)
            src += c == '"' ? "\\\""s : c == '\t' ? "\\t"s : c == '\r' ? "\\r"s : std::string(1, c);
        src += "\");\n";
    }
    write("keys.c", src + "zo_getsymbol(\"Plain\");\n");
    Output r = extract("--catalog -o app.en keys.c");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    Output check = zocat("check -q app.en");
    EXPECT_EQ(check.status, 0) << check.out;
    ASSERT_EQ(load("app", "en"), 0);
    EXPECT_EQ(translations().size(), keys.size()) << read("app.en");
    for (const std::string &k : keys) {
        const char *v = zo_getsymbol(k.c_str());
        EXPECT_NE(v, k.c_str()) << "not in the catalogue: " << k;
        EXPECT_EQ(std::string(v), k);
    }
}

// A catalogue of texts that plain lines cannot hold declares escapes, and
// the library finds each entry in it: a key with a line end, a context's
// entry, and a plural entry whose two forms are the key and its plural.
TEST_F(ZocatExtract, CatalogueOfPluralsAndContexts)
{
    write("s.c", "zo_getsymbol(\"Room: %s\\n\");\n"
                 "zo_pgetsymbol(\"Menu\", \"Open \\\"=\\\" file\");\n"
                 "zo_ngetsymbol(\"%lu file\", \"%lu files\", n);\n"
                 "zo_npgetsymbol(\"Inbox\", \"a\\tmessage\", \"messages\", n);\n");
    Output r = extract("--catalog -o app.en s.c");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read("app.en"), "#zolocale escapes\n"
                              "Room: %s\\n=Room: %s\\n\n"
                              "\"Menu\\x04Open \\\"=\\\" file\"=Open \\\"=\\\" file\n"
                              "%lu file\\|%lu files=%lu file\\|%lu files\n"
                              "Inbox\\x04a\\tmessage\\|messages=a\\tmessage\\|messages\n");
    Output check = zocat("check -q app.en");
    EXPECT_EQ(check.status, 0) << check.out;
    ASSERT_EQ(load("app", "en"), 0);
    const struct {
        const char *context, *key, *plural;
        unsigned long n;
        const char *want;
    } rows[] = {
        {nullptr, "Room: %s\n", nullptr, 0, "Room: %s\n"},
        {"Menu", "Open \"=\" file", nullptr, 0, "Open \"=\" file"},
        {nullptr, "%lu file", "%lu files", 1, "%lu file"},
        {nullptr, "%lu file", "%lu files", 0, "%lu files"},
        {nullptr, "%lu file", "%lu files", 2, "%lu files"},
        {"Inbox", "a\tmessage", "messages", 1, "a\tmessage"},
        {"Inbox", "a\tmessage", "messages", 5, "messages"},
    };
    for (const auto &row : rows) {
        std::string k = row.key, p = row.plural ? row.plural : "";
        const char *v = row.plural == nullptr
                            ? (row.context ? zo_pgetsymbol(row.context, k.c_str()) : zo_getsymbol(k.c_str()))
                            : (row.context ? zo_npgetsymbol(row.context, k.c_str(), p.c_str(), row.n)
                                           : zo_ngetsymbol(k.c_str(), p.c_str(), row.n));
        EXPECT_NE(v, k.c_str()) << "not in the catalogue: " << row.key;
        EXPECT_NE(v, p.c_str()) << "not in the catalogue: " << row.key;
        EXPECT_STREQ(v, row.want) << row.key << " " << row.n;
    }
}

// What cannot go out as the program uses it is reported at its place, in
// the template and in the catalogue, and left out only where it must be.
TEST_F(ZocatExtract, ReportsWhatCannotGoOut)
{
    const std::string k2100(2100, 'k');
    const struct {
        const char *what;
        std::string src;
        std::string err_pot, err_cat;     // reports without and with --catalog
        std::vector<std::string> pot, cat; // the keys that go out
        std::string declared = "";         // the catalogue, when it declares escapes
    } rows[] = {
        {"clean", "zo_getsymbol(\"a\");", "", "", {"a"}, {"a"}},
        {"not a literal", "x;\nzo_getsymbol(name);",
         "s.c:2: warning: the first argument of zo_getsymbol is not a string literal: no key taken\n",
         "s.c:2: warning: the first argument of zo_getsymbol is not a string literal: no key taken\n",
         {}, {}},
        {"a NUL byte", "zo_getsymbol(\"ab\\0cd\");",
         "s.c:1: warning: key \"ab\\x00cd\" holds a NUL byte: zo_getsymbol sees only \"ab\"\n",
         "s.c:1: warning: key \"ab\\x00cd\" holds a NUL byte: zo_getsymbol sees only \"ab\"\n",
         {"ab"}, {"ab"}},
        {"empty", "zo_getsymbol(\"\");",
         "s.c:1: warning: empty key: no catalogue can hold it, and zo_getsymbol returns it unchanged; left out\n",
         "s.c:1: warning: empty key: no catalogue can hold it, and zo_getsymbol returns it unchanged; left out\n",
         {}, {}},
        {"a line end", "zo_getsymbol(\"a\\nb\");", "", "", {"a\nb"}, {},
         "#zolocale escapes\na\\nb=a\\nb\n"},
        {"both quotes where quotes are needed", "zo_getsymbol(\"'=\\\"\");", "", "", {"'=\""}, {},
         "#zolocale escapes\n\"'=\\\"\"=\"'=\\\"\"\n"},
        {"too long for any plain line", "zo_getsymbol(\"" + k2100 + "\");", "", "", {k2100}, {},
         "#zolocale escapes\n" + k2100 + "=" + k2100 + "\n"},
        {"not UTF-8", "zo_getsymbol(\"a\\xff\");",
         "s.c:1: warning: key \"a\\xff\" is not valid UTF-8 (byte 1); left out of the template\n",
         "s.c:1: warning: key \"a\\xff\" is not valid UTF-8 (byte 1)\n", {}, {"a\xff"}},
        {"a bad escape", "zo_getsymbol(\"\\q\");",
         "s.c:1: warning: unknown escape sequence \\q taken as the character itself\n",
         "s.c:1: warning: unknown escape sequence \\q taken as the character itself\n", {"q"}, {"q"}},
    };
    for (const auto &row : rows) {
        write("s.c", row.src);
        Output pot = extract("s.c");
        EXPECT_EQ(pot.err, row.err_pot) << row.what;
        EXPECT_EQ(pot.status, row.err_pot.empty() ? 0 : 1) << row.what;
        std::vector<std::string> got;
        for (const PoEntry &e : po_entries(pot.out))
            got.push_back(e.msgid);
        EXPECT_EQ(got, row.pot) << row.what;

        Output cat = extract("--catalog s.c");
        EXPECT_EQ(cat.err, row.err_cat) << row.what;
        EXPECT_EQ(cat.status, row.err_cat.empty() ? 0 : 1) << row.what;
        std::string lines;
        for (const std::string &k : row.cat)
            lines += k + "=" + k + "\n";
        EXPECT_EQ(cat.out, row.declared.empty() ? lines : row.declared) << row.what;
    }
}

// With -o the file holds the output and the reports go to standard output.
TEST_F(ZocatExtract, OutputFileAndReports)
{
    write("s.c", "zo_getsymbol(\"a\");\nzo_getsymbol(x);\n");
    Output r = extract("-o out.pot s.c");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "s.c:2: warning: the first argument of zo_getsymbol is not a string literal: "
                     "no key taken\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(slurp(dir + "/out.pot"), extract("s.c").out);
    EXPECT_EQ(extract("-o - s.c").out, extract("s.c").out);
    std::vector<std::string> left;
    for (const auto &e : fs::directory_iterator(dir))
        left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".err", "out.pot", "s.c"})) << "no temporary file left";
}

// What stops the command: exit status 2, and an earlier output file kept whole.
TEST_F(ZocatExtract, Failures)
{
    write("s.c", "zo_getsymbol(\"a\");\n");
    write("out.pot", "earlier\n");
    const struct {
        const char *args, *err;
    } rows[] = {
        {"-o out.pot s.c missing.c", "zocat: missing.c: cannot open: No such file or directory\n"},
        {"-k ns::tr -o out.pot s.c", "zocat extract: -k 'ns::tr': a name is a C identifier\n"},
        {"-k 'tr:1,2,3' -o out.pot s.c", "zocat extract: -k 'tr:1,2,3': more than two arguments are given as texts\n"},
        {"-k 'tr:1c,2c' -o out.pot s.c", "zocat extract: -k 'tr:1c,2c': two arguments are given as the context\n"},
        {"-k 'tr:2,2' -o out.pot s.c", "zocat extract: -k 'tr:2,2': an argument number stands twice\n"},
        {"-k 'tr:1c' -o out.pot s.c", "zocat extract: -k 'tr:1c': no argument is given as the key\n"},
        {"-k 'tr:0' -o out.pot s.c",
         "zocat extract: -k 'tr:0': after the name's ':' come up to three argument numbers from 1, one "
         "of them followed by c for the context (NAME:1c,2,3)\n"},
        {"-k 'tr:1,2t' -o out.pot s.c",
         "zocat extract: -k 'tr:1,2t': after the name's ':' come up to three argument numbers from 1, "
         "one of them followed by c for the context (NAME:1c,2,3)\n"},
        {"-o out.pot", "zocat extract: missing operand (try 'zocat extract --help')\n"},
        {"-o no/such/dir.pot s.c",
         "zocat: no/such/dir.pot: cannot create a file beside it: No such file or directory\n"},
    };
    for (const auto &row : rows) {
        Output r = extract(row.args);
        EXPECT_EQ(r.status, 2) << row.args;
        EXPECT_EQ(r.err, row.err) << row.args;
        EXPECT_EQ(r.out, "") << row.args;
        EXPECT_EQ(slurp(dir + "/out.pot"), "earlier\n") << row.args;
    }
}

// msgfmt accepts the template, its contexts and plural entries included.
TEST_F(ZocatExtract, PeersAcceptTheOutput)
{
    if (!have_program("msgfmt"))
        GTEST_SKIP() << "msgfmt is not installed";
    Output r = extract("-k _ -k tr " + plural_keywords + " -o " + sh_quoted(dir + "/t.pot") +
                           " app.c widget.cpp plurals.cpp",
                       fixtures);
    ASSERT_EQ(r.status, 1) << r.err;
    Output m = run_in(dir, "msgfmt -c -o /dev/null t.pot", dir + "/.merr");
    EXPECT_EQ(m.status, 0) << m.err;
}

} // namespace
