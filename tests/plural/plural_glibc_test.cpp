// SPDX-License-Identifier: MIT
// The plural-rule compiler against the C library's ngettext, on a .mo file
// that msgfmt makes for each rule: the rules of a Debian system's .mo
// files, the grammar table, out-of-range indexes and refused rules.
// Skipped where msgfmt or the C.UTF-8 locale is missing.
#include <libintl.h>
#include <limits.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plural.h"
#include "plural_rules.h"
#include "support.h"
#include "tempdir.h"

#ifdef ZO_TEST_ASAN
// The C library's own reader of plural rules keeps the pieces of a rule it
// refuses: not ours to report.
extern "C" const char *__lsan_default_suppressions()
{
    // LeakSanitizer calls this hook by its name and reads one "leak:pattern" per line, matched
    // against the functions on an allocation's stack. A leak is hushed when __gettextparse is
    // among them, so blocks lost by the compiler under test are still reported.
    return "leak:__gettextparse\n";
}
#endif

namespace {

// The Plural-Forms values of the .mo files on a Debian system, as they are
// written there (spacing, missing semicolons, odd and broken ones included).
const char *const kRealRules[] = {
    R"(nplurals=2; plural=(n != 1);)",
    R"(nplurals=2; plural=n != 1;)",
    R"(nplurals=1; plural=0;)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);)",
    R"(nplurals=2; plural=n > 1;)",
    R"(nplurals=2; plural=(n > 1);)",
    R"(nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=2; plural=(n!=1);)",
    R"(nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;)",
    R"(nplurals=1; plural=0)",
    R"(nplurals=2; plural=(n != 1))",
    R"(nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);)",
    R"(nplurals=2; plural=n != 1)",
    R"(nplurals=INTEGER; plural=EXPRESSION;")",
    R"(nplurals=3; plural=n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=2; plural=n!=1;)",
    R"(nplurals=4; plural=(n%100==1 ? 1 : n%100==2 ? 2 : n%100==3 || n%100==4 ? 3 : 0);)",
    R"(nplurals=4; plural=((n%10==1 && n%100!=11) ? 0 : ((n%10 >= 2 && n%10 <=4 && (n%100 < 12 || n%100 > 14)) ? 1 : ((n%10 == 0 || (n%10 >= 5 && n%10 <=9)) || (n%100 >= 11 && n%100 <= 14)) ? 2 : 3));)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2);)",
    R"(nplurals=3; plural=n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2;)",
    R"(nplurals=3; plural=(n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2);)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2);)",
    R"(nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;)",
    R"(nplurals=2; plural=n>1;)",
    R"(nplurals=2; plural=(n > 1))",
    R"(nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 :(n>6 && n<11) ? 3 : 4;)",
    R"(nplurals=6; plural=(n==0) ? 0 : (n==1) ? 1 : (n==2) ? 2 : (n==3) ? 3 :(n==6) ? 4 : 5;)",
    R"(nplurals=4; plural=(n == 1) ? 0 : ((n == 2) ? 1 : ((n > 10 && n % 10 == 0) ? 2 : 3));)",
    R"(nplurals=4; plural=n==1 ? 3 : n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=2; plural=n > 1)",
    R"(nplurals=2; plural=(n >= 2);)",
    R"(nplurals=2; plural=n % 10 != 1 || n % 100 == 11;)",
    R"(nplurals=2;plural=(n!=1))",
    R"(nplurals=3; plural=(n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2);;)",
    R"(nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
    R"(nplurals=3; plural=(n % 10 == 1 && (n % 100 < 11 || n % 100 > 19)) ? 0 : ((n % 10 >= 2 && n % 10 <= 9 && (n % 100 < 11 || n % 100 > 19)) ? 1 : 2);)",
    R"(nplurals=2;plural=(n!=1);)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2))",
    R"(nplurals=4; plural=n==1? 3 : n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=3;    plural=n%10==1 && n%100!=11 ? 0 :    n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=2; plural=(n>1);)",
    R"(nplurals=4; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<12 || n%100>14) ? 1 : n%10==0 || (n%10>=5 && n%10<=9) || (n%100>=11 && n%100<=14)? 2 : 3);)",
    R"(nplurals=3; plural=(n==1) ? 1 : (n>=2 && n<=4) ? 2 : 0;)",
    R"(nplurals=2; plural= (n != 1))",
    R"(nplurals=2; plural=(n==2) ? 1 : 0;)",
    R"(nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 && n%100<=99 ? 4 : 5;)",
    R"(nplurals=5; plural=n==1 ? 0 : (n%10==1 || n%10==2) ? 1 : (n%10>=3 && n%10<= 6) ? 2 : ((n%10>=7 && n%10<=9) || n==10) ? 3 : 4;)",
    R"(nplurals=2; plural=n >= 2 && (n < 11 || n > 99);)",
    R"(nplurals=3; plural= (n==1) ? 1 : (n>=2 && n<=4) ? 2 : 0;)",
    R"(nplurals=3; plural=((n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2);)",
    R"(nplurals=2; plural=n != 1 && n != 2 && n != 3 && (n % 10 == 4 || n % 10 == 6 || n % 10 == 9);)",
    R"(nplurals=2; plural=(n!=1))",
    R"(nplurals=2; plural=(n!=1);\n)",
    R"(nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=2; plural= n != 1)",
    R"(nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);)",
    R"(nplurals=3; plural= n==1 || n%10==1 ? 0 : 1)",
    R"(nplurals=4; plural=(n==1 || n==11) ? 0 : (n==2 || n==12) ? 1 : (n > 2 && n < 20) ? 2 : 3;)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2))",
    R"(nplurals=4; plural=n==1 ? 0 : n==0 || ( n%100>1 && n%100<11) ? 1 : (n%100>10 && n%100<20 ) ? 2 : 3;)",
    R"(nplurals=4; plural=((n==1) ? 0 : (n==2) ? 1 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 2 : 3);)",
    R"(nplurals=3; plural=(n==1 ? 0 : n==0 || (n!=1 && n%100>=1 && n%100<=19) ? 1 : 2);)",
    R"(nplurals=2; plural=n !=1;)",
    R"(nplurals=5; plural=(n==1 ? 0 : n==2 ? 1 : n<7 ? 2 : n<11 ? 3 : 4);)",
    R"(nplurals=3; plural=n==1 ? 0 : n>=2 && n<=4 ? 1 : 2;)",
    R"(nplurals=3; plural=(n == 0 || n == 1) ? 0 : n != 0 && n % 1000000 == 0 ? 1 : 2;)",
    R"(nplurals=4; plural=n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3;)",
    R"(nplurals=4; plural=(n==1) ? 0 : (n==2) ? 1 : (n != 8 && n != 11) ? 2 : 3;)",
    R"(nplurals=3;     plural=n%10==1 && n%100!=11 ? 0 :            n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;)",
    R"(nplurals=4; plural=(n==1 ? 0 : (n%10>=2 && n%10<=4) && (n%100<12 || n%100>14) ? 1 : n!=1 && (n%10>=0 && n%10<=1) || (n%10>=5 && n%10<=9) || (n%100>=12 && n%100<=14) ? 2 : 3);)",
    R"(nplurals=4; plural=(n==1) ? 0 : (n==2) ? 1 : (n == 3) ? 2 : 3;)",
    R"(nplurals=2; plural= ( n!=1) ;)",
    R"(nplurals=2;plural=(n!=0))",
    R"(nplurals=3;plural=(n==1?0:(n==0||((n%100)>0&&(n%100)<20))?1:2))",
    R"(nplurals=3; plural=(n==1?0:(((n%100>19)||((n%100==0)&&(n!=0)))?2:1));)",
    R"(nplurals=3; plural=(n==1 ? 0 : (n==0 || ((n%100) > 0 && (n%100) < 20)) ? 1 : 2);)",
    R"(nplurals=3; plural=(n == 1) ? 0 : ((n == 0 || n % 100 >= 2 && n % 100 <= 19) ? 1 : 2);)",
    R"(nplurals=2; plural=(n==1) ? 0 : 1;)",
    R"(nplurals=2; plural=0;)",
    R"(nplurals=3; plural=n == 1 ? 0 : n != 0 && n % 1000000 == 0 ? 1 : 2;)",
    R"(nplurals=4; plural=(n == 1 && n % 1 == 0) ? 0 : (n >= 2 && n <= 4 && n % 1 == 0) ? 1: (n % 1 != 0 ) ? 2 : 3;)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11) ? 0 : ((n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20)) ? 1 : 2);)",
    R"(nplurals=2; plural= n != 1;)",
    R"(nplurals=4; plural=(n % 1 == 0 && n % 10 == 1 && n % 100 != 11 ? 0 : n % 1 == 0 && n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14) ? 1 : n % 1 == 0 && (n % 10 ==0 || (n % 10 >=5 && n % 10 <=9) || (n % 100 >=11 && n % 100 <=14 )) ? 2: 3);)",
    R"(nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2;)",
    R"(nplurals=3; plural= (n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;)",
    R"(nplurals=4; plural=(n % 1 == 0 && n == 1 ? 0 : n % 1 == 0 && n >= 2 && n <= 4 ? 1 : n % 1 != 0 ? 2: 3);)",
    R"(nplurals=4; plural=(n==1 ? 0 : n==2 ? 1 : n>10 && n%10==0 ? 2 : 3);)",
    R"(nplurals=4; plural=(n == 1 && n % 1 == 0) ? 0 : (n == 2 && n % 1 == 0) ? 1: (n % 10 == 0 && n % 1 == 0 && n > 10) ? 2 : 3;)",
    R"(nplurals=4; plural=(n % 10 == 1) ? 0 : ((n % 10 == 2) ? 1 : ((n % 100 == 0 || n % 100 == 20 || n % 100 == 40 || n % 100 == 60 || n % 100 == 80) ? 2 : 3));)",
    R"(nplurals=4; plural=(n % 10 == 1 && (n % 100 > 19 || n % 100 < 11) ? 0 : (n % 10 >= 2 && n % 10 <=9) && (n % 100 > 19 || n % 100 < 11) ? 1 : n % 1 != 0 ? 2: 3);)",
    R"(nplurals=4; plural=n==1 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : n%10==0 || (n%100>10 && n%100<20) ? 2 : 3;)",
    R"(nplurals=3; plural=n == 1 ? 0 : n == 2 ? 1 : 2)",
    R"(nplurals=3; plural=n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
    R"(nplurals=2; plural=n>1)",
    R"(nplurals=4; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);)",
    R"(nplurals=4; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<12 || n%100>14) ? 1 : n%10==0 || n%10>=5 && n%10<=9 || n%100>=11 && n%100<=14 ? 2 : 3);)",
    R"(nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<12 || n%100>14) ? 1 : 2);)",
    R"()",
    R"(nplurals=2; plural=( n != 1 );)",
    R"(nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : n<7 ? 2 : n<11 ? 3 : 4;)",
    R"(nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 : (n>6 && n <11) ? 3 : 4;)",
    R"(nplural=1; plural=0;)",
    R"(nulurals=1; plural=0;)",
    R"(nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2)",
    R"(nplurals=4; plural= (n==1) ? 0 : (n==2) ? 1 : (n == 3) ? 2 : 3)",
    R"(nplurals=2; plural=1;)",
    R"(nplurals=2; plural=n<=1 ?0 : 1;)",
    R"(nplurals=2; plural=(n>=2);)",
    R"(nplurals=3; plural=(n==1) ? 1 : (n>=2 && n<=4) ? 2 : 0)",
    R"(nplurals=4; plural=n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3)",
    R"(nplurals=2; plural=(n!= 1))",
    R"(nplurals=2; plural=n == 1 ? 0 : 1;)",
    R"(nplurals=4; plural=n==1? 3 : n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
    R"(nplurals=2; plural=(n!=1);\n;)",
    R"(nplurals=4; plural=(n==1 ? 0 : n==2 ? 1 : n>10 && n%10==0 ? 2 : 3))",
    R"(nplurals=2; plural=(n % 10 == 1 && n % 100 != 11) ? 0 : 1)",
    R"(nplurals=2; plural=(n!= 1);)",
    R"(nplurals=3; plural= n%10==1 && n%100!=11 ? 0 : 1)",
    R"(nplurals=2; plural=(n % 10 == 1 && n % 100 != 11) ? 0 : 1;)",
    R"(nplurals=2; plural=(n == 1))",
    R"(2)",
    R"(nplurals=4; plural=n==1 ? 0 : n==2 ? 1 : n>=3 && n<=10 ? 2 : 3)",
    R"(nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100 >= 3 && n%100<=10 ? 3 : n%100 >= 11 && n%100<=99 ? 4 : 5;)",
    R"(nplurals=3; plural=n%3;)",
};

// The C library's ngettext on a .mo file that msgfmt makes for each rule,
// with forms "F0", "F1", ... (as many as the rule declares, three for a
// rule it cannot read).
class GlibcPeer {
public:
    // Any obstacle is recorded in why_ instead of failing, so that a test can skip with the
    // reason. The locale, LANGUAGE and the directories must be in place before the trial catalogue
    // at the end, which needs all three.
    GlibcPeer()
    {
        // The status is nonzero both when the shell finds no msgfmt and when msgfmt itself fails
        // to run.
        if (system("msgfmt --version >/dev/null 2>&1") != 0) {
            why_ = "msgfmt is not installed";
            return;
        }
        // In the plain "C" locale gettext ignores LANGUAGE and translates nothing, so a locale of
        // another name is needed. Its character set is also the one the .po header declares, which
        // leaves the texts unconverted.
        if (setlocale(LC_ALL, "C.UTF-8") == nullptr) {
            why_ = "no C.UTF-8 locale";
            return;
        }
        // LANGUAGE goes before the locale's own name in the catalogue search, so "xx" is looked up
        // without such a locale being installed.
        setenv("LANGUAGE", "xx", 1);
        // bindtextdomain expects <dir>/<language>/LC_MESSAGES/<domain>.mo below the directory it
        // is given. The parent is made first.
        dir_.mkdir("xx");
        dir_.mkdir("xx/LC_MESSAGES");
        // Trial run of the whole chain. With n = 2 the rule n%3 picks F2; an untranslated lookup
        // returns "many", which form() turns into -1, and the default rule n != 1 would give 1.
        // This catalogue stays in domains_ as r0, so the rules of the tests start at r1.
        if (!add("nplurals=3; plural=n%3;") || form(0, 2) != 2)
            why_ = "the C library's ngettext does not read the test catalogue here";
    }
    // The locale and the environment belong to the whole process, so later tests would see them.
    // This runs after an early return of the constructor too, where undoing a step that was not
    // taken does no harm.
    ~GlibcPeer()
    {
        unsetenv("LANGUAGE");
        setlocale(LC_ALL, "C");
    }
    // Empty when the peer can be used. Check it before add() or form(): after a failed setup
    // domains_ may be empty, and newest() would wrap around.
    const std::string &unusable() const { return why_; }

    // Make the catalogue of the rule text; false when msgfmt refuses it.
    bool add(const std::string &rule)
    {
        // The rule is compiled here just to learn how many msgstr lines to write. A refused rule
        // gets three although the fallback n != 1 needs two: if ngettext did accept something like
        // n%3, F2 would show up at n = 2 and give it away.
        ZoPlural p;
        unsigned forms = zo_plural_compile(&p, rule.data(), rule.size(), nullptr) == ZO_PLURAL_OK
                             ? p.nplurals
                             : 3;
        // The entry with the empty msgid is the catalogue's header, where ngettext looks for
        // Plural-Forms. The rule is escaped first, and the "\\n" after it ends the header line in
        // the .mo file.
        std::string po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                         "\"Plural-Forms: " + quoted(rule) + "\\n\"\n\n"
                         "msgid \"one\"\nmsgid_plural \"many\"\n";
        // For nplurals=3 this writes msgstr[0] "F0", msgstr[1] "F1" and msgstr[2] "F2", so the
        // translated text itself tells which index was picked.
        for (unsigned i = 0; i < forms; i++)
            po += "msgstr[" + std::to_string(i) + "] \"F" + std::to_string(i) + "\"\n";
        // A new domain for every catalogue, because the C library keeps a loaded one in memory and
        // would go on answering with the old rule. The number is the index the name gets in
        // domains_.
        std::string domain = "r" + std::to_string(domains_.size());
        std::string src = dir_.write(domain + ".po", po);
        // The rule reaches msgfmt inside the .po file and not on the command line, so its quotes,
        // parentheses and '&' need no shell quoting. Without --check msgfmt does not judge the
        // plural expression, which lets broken rules through to ngettext.
        std::string cmd = "msgfmt -o " + dir_.path() + "/xx/LC_MESSAGES/" + domain + ".mo " + src +
                          " 2>/dev/null";
        // On failure the domain is not recorded: newest() still names the previous catalogue, and
        // the next add() takes the same number again.
        if (system(cmd.c_str()) != 0)
            return false;
        domains_.push_back(domain);
        // This just records the directory; the .mo file is opened at the first lookup in the
        // domain.
        bindtextdomain(domain.c_str(), dir_.path().c_str());
        return true;
    }

    // The form ngettext picks for n in the newest catalogue made (by number
    // of add), or -1 when its text is no form.
    long form(size_t which, unsigned long n) const
    {
        // Without a usable catalogue dngettext returns one of its own arguments, "one" for n = 1
        // and "many" otherwise. Neither starts with 'F', so a failed lookup becomes -1 and cannot
        // pass for form 0.
        const char *s = dngettext(domains_[which].c_str(), "one", "many", n);
        return s[0] == 'F' ? strtol(s + 1, nullptr, 10) : -1;
    }
    // Needs at least one catalogue; the constructor's trial provides it whenever unusable() is
    // empty.
    size_t newest() const { return domains_.size() - 1; }

private:
    // Escapes text for a .po string. A rule that holds a backslash followed by the letter n, as
    // some of the real ones do, must arrive in the .mo file as those two characters and not as a
    // line break.
    static std::string quoted(const std::string &s)
    {
        std::string q;
        for (char c : s) {
            if (c == '"' || c == '\\')
                q += '\\';
            q += c;
        }
        return q;
    }
    TempDir dir_;
    std::string why_;
    // domains_[i] is "r" followed by i, in the order of the successful add() calls.
    std::vector<std::string> domains_;
};

// Returns void because the ASSERT macros need it. A failed assertion leaves this function but not
// its caller, so a loop over rules goes on and reports one mismatch for each rule that differs.
void compare_with_glibc(GlibcPeer &peer, const std::string &rule, const std::vector<unsigned long> &ns)
{
    ZoPlural p;
    // The status is ignored on purpose: after a refusal p still evaluates, as the fallback rule n
    // != 1, and that answer is compared with ngettext's as well.
    zo_plural_compile(&p, rule.data(), rule.size(), nullptr);
    ASSERT_TRUE(peer.add(rule)) << "msgfmt refused " << rule;
    for (unsigned long n : ns)
        ASSERT_EQ(long(zo_plural_eval(&p, n)), peer.form(peer.newest(), n)) << rule << " n = " << n;
}

// Broken values are compared like good ones, through the fallback. An example of a good one is the
// common three-form rule with n%100<10 || n%100>=20: n = 22 gives form 1, while n = 12 ends in 2
// because 12 is neither below 10 nor at least 20.
TEST(PluralGlibc, RealRulesPickWhatNgettextPicks)
{
    // The peer lives as long as the test, and a skip returns from the test body, so its destructor
    // resets the locale and LANGUAGE either way.
    GlibcPeer peer;
    if (!peer.unusable().empty())
        GTEST_SKIP() << peer.unusable();
    const std::vector<unsigned long> ns = counts();
    for (const char *r : kRealRules)
        compare_with_glibc(peer, r, ns);
}

// Grammar rules with '/' or "% (" are left out since their divisor may become zero, which in the C
// library's evaluation ends the program with SIGFPE. The added divisions declare 255 forms so that
// larger results stay visible: 1000 / 5 / 3 is 66 when grouped from the left, and n - 100 / 7 % 3
// is n - 2.
TEST(PluralGlibc, GrammarAndRangeRulesPickWhatNgettextPicks)
{
    GlibcPeer peer;
    if (!peer.unusable().empty())
        GTEST_SKIP() << peer.unusable();
    const std::vector<unsigned long> ns = counts();
    for (const Rule &r : kGrammar)
        if (strchr(r.text, '/') == nullptr && std::string(r.text).find("% (") == std::string::npos)
            compare_with_glibc(peer, r.text, ns);
    // Division by constants, which never divides by zero.
    for (const char *r : {"nplurals=255; plural=n / 3;", "nplurals=255; plural=n - 100 / 7 % 3;",
                          "nplurals=255; plural=1000 / 5 / 3;", "nplurals=255; plural=n * 3 % 100 / 2;"})
        compare_with_glibc(peer, r, ns);
    // An index of nplurals or more shows form 0, and n-1 wraps to the largest value at n = 0. The
    // large constants reveal lost bits where unsigned long has 64: 18446744073709551618 is 2^64 +
    // 2 and wraps to 2, 4294967298 is 2^32 + 2 and is out of range unless cut to 32 bits, and
    // n==4294967297 would wrongly hold at n = 1 if cut.
    for (const char *r : {"nplurals=3; plural=n;", "nplurals=3; plural=n-1;", "nplurals=1; plural=n;",
                          "nplurals=2; plural=n*4294967296;", "nplurals=3; plural=18446744073709551618;",
                          "nplurals=3; plural=4294967298;", "nplurals=2; plural=n==4294967297;"})
        compare_with_glibc(peer, r, ns);
}

// For a rule it cannot read the C library uses n != 1 with two forms, giving 1, 0, 1 for n = 0, 1,
// 2. Both sides must agree on what is refused as well as on the fallback.
TEST(PluralGlibc, RefusedRulesFallBackAsNgettextDoes)
{
    GlibcPeer peer;
    if (!peer.unusable().empty())
        GTEST_SKIP() << peer.unusable();
    // These counts tell the fallback from a rule taken by mistake: at n = 0 n%3 gives 0 and the
    // fallback 1, and at n = 1 a 0x1 read as the number 1 gives 1 and the fallback 0.
    const std::vector<unsigned long> ns = {0, 1, 2, 3, 5, 11, 100, ULONG_MAX};
    for (const char *r : {"plural=n%3;", "nplural=3; plural=n%3;", "nplurals = 3; plural=n%3;",
                          "nplurals=x; plural=n%3;", "nplurals=3; plural=n%3 garbage;",
                          "nplurals=3; plural=(n%3;", "nplurals=3; plural=n%3);", "nplurals=3; plural=;",
                          "nplurals=3; plural=-n;", "nplurals=3; plural=n = 1;", "nplurals=3; plural =n;",
                          "nplurals=3; plural=0x1;", "nplurals=3; plural=n\r;", "nplurals=3; plural=n\f;"})
        compare_with_glibc(peer, r, ns);
    // The deepest nesting we take.  (Not compared: nplurals=0, which the
    // C library takes and then shows form 0 for every n, where we refuse
    // it and use n != 1.)
    std::string deep = "nplurals=3; plural=";
    // One pair of parentheses fewer than the limit; with a limit of 4 it would be (((n%3))). If
    // our side refused this depth, n = 2 would give 1 by the fallback against ngettext's 2, so the
    // comparison also proves that the rule was accepted.
    deep += std::string(ZO_PLURAL_MAX_DEPTH - 1, '(') + "n%3" + std::string(ZO_PLURAL_MAX_DEPTH - 1, ')') + ";";
    compare_with_glibc(peer, deep, ns);
}

} // namespace
