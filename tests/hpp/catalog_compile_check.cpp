// SPDX-License-Identifier: MIT
// zo::Catalog's calls under the compiler's checks, one program per CASE
// (compile_check.cmake): CASE 0 compiles cleanly with every warning an
// error; each other one must fail for the reason it names.  The methods'
// format attributes count the object as argument 1, so a wrong index
// would check the wrong argument, or none.
#include <cstdio>
#include <string>

#include "zolocale.hpp"

constexpr zo::Catalog netlib{"netlib"};

#if CASE == 0 // ok
int main(int argc, char **)
{
    unsigned long n = static_cast<unsigned long>(argc);
    std::printf(netlib.tr("%d files\n"), 8);
    std::printf(netlib.tr("Thermostat\n")); // a literal without directives
    std::printf(netlib.tr_ctx("Menu", "%s\n"), "Open");
    std::printf(netlib.tr_n("one file\n", "%lu files\n", n), n);
    std::printf(netlib.tr_nctx("Inbox", "%lu message\n", "%lu messages\n", n), n);
    std::printf(netlib.tr_format("%s\n"), "x");
    std::printf(netlib.tr_format_ctx("Menu", "%d\n"), 1);
    std::printf(netlib.tr_format_n("%lu day\n", "%lu days\n", n), n);
    std::printf(netlib.tr_format_nctx("Week", "%lu day\n", "%lu days\n", n), n);
    char buf[32];
    if (netlib.tr_snprintf(buf, sizeof buf, "%s of %d", "a", 2) < 0 ||
        netlib.tr_snprintf_n(buf, sizeof buf, "one file", "%lu files", n, n) < 0)
        return 1;
    const std::string key = "Open";
    if (auto ec = netlib.bind(nullptr))
        return 2;
    if (auto ec = zo::switch_locale("de"))
        return 3;
    zo::collect();
    return *netlib.tr(key) == 'O' ? 0 : 4;
}
#elif CASE == 1 // the translated format is checked against the arguments
int main() { std::printf(netlib.tr("%d files"), "eight"); }
#elif CASE == 2
int main() { std::printf(netlib.tr_ctx("Menu", "%d files"), "eight"); }
#elif CASE == 3 // both texts of a plural are checked
int main() { std::printf(netlib.tr_nctx("Inbox", "%lu message", "%s messages", 2), 2ul); }
#elif CASE == 4 // the translated printf: the key is the format
int main()
{
    char buf[8];
    return netlib.tr_snprintf(buf, sizeof buf, "%d ms", "ten");
}
#elif CASE == 5 // with a count, the arguments are checked against the plural
int main()
{
    char buf[8];
    return netlib.tr_snprintf_n(buf, sizeof buf, "%lu try", "%lu tries", 2, "two");
}
#elif CASE == 6 // a const rvalue string dies at the semicolon
const std::string make_label();
int main() { return *netlib.tr(make_label()); }
#elif CASE == 7 // a lookup dropped
int main() { netlib.tr("Open"); }
#elif CASE == 8 // a failed binding dropped
int main() { netlib.bind(); }
#elif CASE == 9 // a failed switch dropped
int main() { zo::switch_locale("de"); }
#endif
