// SPDX-License-Identifier: MIT
// zo::Catalog, zo::switch_locale and zo::collect: the lookups and formatting
// calls of a catalogue by name against the C calls and the free calls of the
// default catalogue, the locale list's per-key fallback, failures that
// change nothing and say where, and texts that outlive a switch until
// collect.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "alloc_shim.h"
#include "catalog_dir.h"
#include "tempdir.h"
#include "zolocale.hpp"

namespace {

// A catalogue handle is a name: a constant needs no code at load time.
constexpr zo::Catalog g_constant{"hppconst"};
static_assert(std::is_trivially_copyable_v<zo::Catalog>);
static_assert(g_constant.name()[0] == 'h' && zo::Catalog{}.name() == nullptr);

// netlib's German catalogue: a text, a context, plurals, translations
// whose directives fit their keys and two that do not ("%s is down"
// reads an int; the second form of "%lu retry" reads a string).
const char *const g_netlib_de = "#zolocale escapes\n"
                                "#plural nplurals=2; plural=n != 1;\n"
                                "Connected=Verbunden\n"
                                "Link\\x04Up=Aktiv\n"
                                "%lu peer\\|%lu peers=%lu Gegenstelle\\|%lu Gegenstellen\n"
                                "Link\\x04%lu hop\\|%lu hops=%lu Sprung\\|%lu Spr\xc3\xbcnge\n"
                                "%d ms=%d ms (netlib)\n"
                                "%s is down=%d ist aus\n"
                                "%lu retry\\|%lu retries=%lu Versuch\\|%s Versuche\n"
                                "Status\\x04%s idle=%s ruht\n";

// The application's catalogue: the same keys, other texts.
const char *const g_app_de = "#zolocale escapes\n"
                             "#plural nplurals=2; plural=n != 1;\n"
                             "Connected=Verbunden (app)\n"
                             "Link\\x04Up=Aktiv (app)\n"
                             "%lu peer\\|%lu peers=%lu Gegenstelle (app)\\|%lu Gegenstellen (app)\n"
                             "%d ms=%d ms (app)\n";

// Every lookup and formatting call of c for the count n, in order.
std::vector<std::string> through_handle(const zo::Catalog &c, unsigned long n)
{
    const std::string connected = "Connected";
    char buf[3][64];
    c.tr_snprintf(buf[0], sizeof buf[0], "%d ms", 3);
    c.tr_snprintf(buf[1], sizeof buf[1], "%s is down", "eth0");
    c.tr_snprintf_n(buf[2], sizeof buf[2], "%lu retry", "%lu retries", n, n);
    return {c.tr("Connected"),
            c.tr(connected),
            c.tr_ctx("Link", "Up"),
            c.tr_n("%lu peer", "%lu peers", n),
            c.tr_nctx("Link", "%lu hop", "%lu hops", n),
            c.tr_format("%d ms"),
            c.tr_format("%s is down"),
            c.tr_format_ctx("Status", "%s idle"),
            c.tr_format_n("%lu retry", "%lu retries", n),
            c.tr_format_nctx("Link", "%lu hop", "%lu hops", n),
            buf[0],
            buf[1],
            buf[2]};
}

// The same through the free calls, which look up in the default catalogue.
std::vector<std::string> through_free_calls(unsigned long n)
{
    const std::string connected = "Connected";
    char buf[3][64];
    zo::tr_snprintf(buf[0], sizeof buf[0], "%d ms", 3);
    zo::tr_snprintf(buf[1], sizeof buf[1], "%s is down", "eth0");
    zo::tr_snprintf_n(buf[2], sizeof buf[2], "%lu retry", "%lu retries", n, n);
    return {zo::tr("Connected"),
            zo::tr(connected),
            zo::tr_ctx("Link", "Up"),
            zo::tr_n("%lu peer", "%lu peers", n),
            zo::tr_nctx("Link", "%lu hop", "%lu hops", n),
            zo::tr_format("%d ms"),
            zo::tr_format("%s is down"),
            zo::tr_format_ctx("Status", "%s idle"),
            zo::tr_format_n("%lu retry", "%lu retries", n),
            zo::tr_format_nctx("Link", "%lu hop", "%lu hops", n),
            buf[0],
            buf[1],
            buf[2]};
}

// Each test binds catalogues of its own names, which stay bound for the
// process; the locale list goes back to none, and the default catalogue is
// unloaded (CatalogDir), at the end.
class HppNamedCatalog : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_FALSE(zo::switch_locale("")); }
    CatalogDir dir;
};

// Three catalogues at once: a bound one, the default one and one never
// bound, each call of the handle giving the C call's text (the formatting
// calls refusing the translations that do not fit), the default handle
// giving what the free calls give.
TEST_F(HppNamedCatalog, EveryCallLooksUpInItsOwnCatalogue)
{
    dir.write("hppnet", "de", g_netlib_de);
    dir.write("hppapp", "de", g_app_de);
    ASSERT_FALSE(zo::set_locale("hppapp", "de"));
    const zo::Catalog netlib{"hppnet"};
    ASSERT_FALSE(netlib.bind(dir.path()));
    ASSERT_FALSE(zo::switch_locale("de"));

    const struct {
        unsigned long n;
        std::vector<std::string> want;
    } rows[] = {
        {1,
         {"Verbunden", "Verbunden", "Aktiv", "%lu Gegenstelle", "%lu Sprung", "%d ms (netlib)", "%s is down",
          "%s ruht", "%lu Versuch", "%lu Sprung", "3 ms (netlib)", "eth0 is down", "1 Versuch"}},
        {5,
         {"Verbunden", "Verbunden", "Aktiv", "%lu Gegenstellen", "%lu Spr\xc3\xbcnge", "%d ms (netlib)",
          "%s is down", "%s ruht", "%lu retries", "%lu Spr\xc3\xbcnge", "3 ms (netlib)", "eth0 is down",
          "5 retries"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.n);
        EXPECT_EQ(through_handle(netlib, row.n), row.want);
        EXPECT_EQ(through_handle(zo::Catalog{}, row.n), through_free_calls(row.n));
        EXPECT_EQ(through_handle(zo::Catalog{nullptr}, row.n), through_free_calls(row.n));
        EXPECT_EQ(through_free_calls(row.n)[0], "Verbunden (app)");
        // Never bound: every key's fallback, as without any catalogue.
        zo::unload();
        std::vector<std::string> keys = through_free_calls(row.n);
        EXPECT_EQ(through_handle(zo::Catalog{"hppnever"}, row.n), keys);
        EXPECT_EQ(through_handle(g_constant, row.n), keys);
        ASSERT_FALSE(zo::set_locale("hppapp", "de"));
    }
    // Each lookup is the C call itself, pointer for pointer.
    const char *key = "Connected";
    EXPECT_EQ(netlib.tr(key), zo_dgetsymbol("hppnet", key));
    EXPECT_EQ(netlib.tr_ctx("Link", key), zo_dpgetsymbol("hppnet", "Link", key));
    EXPECT_EQ(netlib.tr_n(key, "x", 2), zo_dngetsymbol("hppnet", key, "x", 2));
    EXPECT_EQ(netlib.tr_nctx("Link", key, "x", 2), zo_dnpgetsymbol("hppnet", "Link", key, "x", 2));
    EXPECT_EQ(zo::Catalog{"hppnever"}.tr(key), key);
}

// Along "pt_BR:pt" each key comes from the first file that has it, and a
// plural form is chosen by the rule of its own file.
TEST_F(HppNamedCatalog, SwitchFallsBackAlongTheListKeyByKey)
{
    dir.write("hppchain", "pt_BR", "#zolocale escapes\n"
                                   "#plural nplurals=2; plural=n > 1;\n"
                                   "Open=Abrir (BR)\n"
                                   "%lu file\\|%lu files=%lu arquivo\\|%lu arquivos\n");
    dir.write("hppchain", "pt", "#zolocale escapes\n"
                                "#plural nplurals=3; plural=n == 0 ? 0 : n == 1 ? 1 : 2;\n"
                                "Open=Abrir\n"
                                "Close=Fechar\n"
                                "%lu day\\|%lu days=%lu nenhum\\|%lu dia\\|%lu dias\n");
    const zo::Catalog c{"hppchain"};
    ASSERT_FALSE(c.bind(dir.path()));
    EXPECT_STREQ(c.tr("Open"), "Open") << "no locale list yet";
    zo::FailedLoad where{7, 7};
    ASSERT_FALSE(zo::switch_locale(std::string("pt_BR:pt"), &where));
    EXPECT_EQ(where.catalog, -1);
    EXPECT_EQ(where.file, -1);
    EXPECT_STREQ(c.tr("Open"), "Abrir (BR)");
    EXPECT_STREQ(c.tr("Close"), "Fechar");
    EXPECT_STREQ(c.tr("Save"), "Save");
    EXPECT_STREQ(c.tr_n("%lu file", "%lu files", 0), "%lu arquivo") << "pt_BR's rule: n > 1";
    EXPECT_STREQ(c.tr_n("%lu day", "%lu days", 0), "%lu nenhum") << "pt's rule";
    EXPECT_STREQ(c.tr_n("%lu day", "%lu days", 1), "%lu dia");
    EXPECT_STREQ(c.tr_format_n("%lu day", "%lu days", 4), "%lu dias");

    ASSERT_FALSE(zo::switch_locale("pt"));
    EXPECT_STREQ(c.tr("Open"), "Abrir");
    ASSERT_FALSE(zo::switch_locale("fr:de"));
    EXPECT_STREQ(c.tr("Open"), "Open") << "no file of the list: the fallback";
}

// A failed switch or binding changes nothing, and says which catalogue and
// which file of the expanded list failed; the error code is the kind, with
// the kind's message.  Bad arguments name no catalogue and no file.
TEST_F(HppNamedCatalog, FailuresChangeNothingAndSayWhere)
{
    SKIP_WITHOUT_ALLOC_SHIM();
    std::string big;
    for (int i = 0; i < 500; i++)
        big += "k" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
    dir.write("hppfail", "pt_BR", "Open=Abrir (BR)\n");
    dir.write("hppfail", "pt", big);
    const zo::Catalog c{"hppfail"};
    ASSERT_FALSE(c.bind(dir.path()));
    ASSERT_FALSE(zo::switch_locale("fr"));
    // Fail each allocation of the switch in turn.  Every catalogue bound
    // so far in the process takes some; only hppfail has files.
    std::int32_t ordinal = -1;
    bool named_pt = false;
    for (long n = 1;; n++) {
        zo::FailedLoad where;
        ArmedAllocs armed(n);
        std::error_code ec = zo::switch_locale("pt_BR:pt", &where);
        if (armed.stop().failed == 0) {
            ASSERT_FALSE(ec) << n;
            EXPECT_EQ(where.catalog, -1);
            EXPECT_EQ(where.file, -1);
            break;
        }
        ASSERT_EQ(ec, zo::errc::out_of_memory) << n;
        EXPECT_EQ(ec, std::errc::not_enough_memory);
        EXPECT_EQ(ec.message(), "no memory for the catalogue's table or an entry");
        EXPECT_GE(where.catalog, -1) << n; // -1: the list, no catalogue
        EXPECT_GE(where.file, -1) << n;
        EXPECT_LE(where.file, 1) << n << ": pt_BR, then pt";
        if (where.file >= 0) { // a file's failure: only hppfail has files
            if (ordinal == -1)
                ordinal = where.catalog;
            EXPECT_EQ(where.catalog, ordinal) << n;
        }
        named_pt |= where.file == 1;
        EXPECT_STREQ(c.tr("Open"), "Open") << n << ": the old list stays in force";
    }
    EXPECT_GT(ordinal, 0) << "a bound catalogue, not the default one";
    EXPECT_TRUE(named_pt) << "a failure in hppfail.pt names its file";
    EXPECT_STREQ(c.tr("Open"), "Abrir (BR)");
    EXPECT_STREQ(c.tr("k499"), "v499");

    // Binding again to another directory, whose load fails, keeps the old
    // binding and its catalogue.
    TempDir other;
    other.write("hppfail.pt_BR", "Open=Abrir (outro)\n");
    {
        zo::FailedLoad where;
        ArmedAllocs armed(1);
        EXPECT_EQ(c.bind(other.path(), &where), zo::errc::out_of_memory);
        EXPECT_EQ(where.catalog, ordinal);
    }
    EXPECT_STREQ(c.tr("Open"), "Abrir (BR)");
    EXPECT_STREQ(c.tr("k499"), "v499");

    zo::FailedLoad where;
    const struct {
        const char *what;
        std::error_code ec;
    } bad[] = {
        {"a null list", zo::switch_locale(nullptr, &where)},
        {"the default catalogue", zo::Catalog{}.bind(dir.path(), &where)},
        {"an empty name", zo::Catalog{""}.bind(dir.path(), &where)},
        {"a name holding '/'", zo::Catalog{"a/b"}.bind(dir.path(), &where)},
        {"a directory of 4096 bytes", c.bind(std::string(4096, 'd'), &where)},
    };
    for (const auto &b : bad) {
        EXPECT_EQ(b.ec, zo::errc::bad_argument) << b.what;
        EXPECT_EQ(b.ec, std::errc::invalid_argument) << b.what;
    }
    where = zo::FailedLoad{3, 3};
    EXPECT_EQ(zo::switch_locale(nullptr, &where), zo::errc::bad_argument);
    EXPECT_EQ(where.catalog, -1);
    EXPECT_EQ(where.file, -1);
    EXPECT_STREQ(c.tr("Open"), "Abrir (BR)");
}

// A text looked up before a switch stays readable after it, until collect
// (under AddressSanitizer a freed one would be reported here), which gives
// the replaced catalogues back.
TEST_F(HppNamedCatalog, TextsOutliveASwitchUntilCollect)
{
    dir.write("hppkeep", "de", "Open=\xc3\x96" "ffnen\n");
    dir.write("hppkeep", "fr", "Open=Ouvrir\n");
    const zo::Catalog c{"hppkeep"};
    ASSERT_FALSE(c.bind(dir.path()));
    ASSERT_FALSE(zo::switch_locale("de"));
    const char *before = c.tr("Open");
    ASSERT_FALSE(zo::switch_locale("fr"));
    ASSERT_FALSE(zo::switch_locale("de:fr"));
    EXPECT_STREQ(before, "\xc3\x96" "ffnen");
    EXPECT_STREQ(c.tr("Open"), "\xc3\x96" "ffnen");
    {
        ArmedAllocs armed;
        zo::collect();
        AllocCounts counts = armed.stop();
        if (alloc_shim_active()) {
            EXPECT_GE(counts.frees, 2) << "the two replaced catalogues go back";
            EXPECT_EQ(counts.mallocs, 0);
        }
    }
    EXPECT_STREQ(c.tr("Open"), "\xc3\x96" "ffnen") << "the live catalogue stays";
    ArmedAllocs armed;
    zo::collect();
    EXPECT_EQ(armed.stop().frees, 0) << "nothing more to release";
}

// The list of the environment, LANGUAGE's whole list included.
TEST_F(HppNamedCatalog, SwitchFromTheEnvironment)
{
    dir.write("hppenv", "pt_BR", "Open=Abrir (BR)\n");
    dir.write("hppenv", "pt", "Open=Abrir\nClose=Fechar\n");
    const zo::Catalog c{"hppenv"};
    ASSERT_FALSE(c.bind(dir.path()));
    const char *const names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[4];
    bool had[4];
    for (int i = 0; i < 4; i++) {
        const char *v = std::getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = had[i] ? v : "";
        unsetenv(names[i]);
    }
    setenv("LANGUAGE", "pt_BR:pt", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_FALSE(zo::switch_locale_from_environment());
    EXPECT_STREQ(c.tr("Open"), "Abrir (BR)");
    EXPECT_STREQ(c.tr("Close"), "Fechar");
    for (int i = 0; i < 4; i++) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

} // namespace
