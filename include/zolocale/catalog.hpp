// SPDX-License-Identifier: MIT
//
// zolocale/catalog.hpp: catalogues by name, locale lists and switches in
// C++, over zo_bindcatalog, the zo_d... lookups, zo_switchlocale and
// zo_collect.  <zolocale.hpp> includes it; it may be included on its own.
//
//   // netlib's own header: its catalogue, a constant without any code at
//   // load time.
//   inline constexpr zo::Catalog netlib{"netlib"};
//
//   if (auto ec = netlib.bind("/usr/share/netlib/locale")) ...
//   puts(netlib.tr("Connected"));
//   netlib.tr_snprintf(buf, sizeof buf, "%d peers", n);
//
//   if (auto ec = zo::switch_locale("pt_BR:pt")) ...  // every catalogue
//   ...                                               // once no thread uses
//   zo::collect();                                    // an older text
//
// Rules of this part:
//  1. A zo::Catalog is the name of a catalogue and nothing else: it owns
//     no memory, copies freely and is a literal type.  It keeps the
//     pointer it was given, so the name must outlive it (a string literal
//     does).  A default-constructed one, or one made from a null name, is
//     the default catalogue of zo_setlocale: its lookups give what zo::tr
//     and the other free calls give.  A name never bound gives every key's
//     fallback.
//  2. The lookups and the formatting calls are those of zolocale.hpp, with
//     the same arguments and results (rule 7 there: a translation that
//     reads other arguments than its key is not used), in the catalogue of
//     the name.  Their argument positions are those of the free calls, so
//     that `zocat extract` finds the keys of netlib.tr("...") as those of
//     zo::tr("...").
//  3. Threads: the lookups may run in any thread while another one runs
//     bind or switch_locale; a text stays valid until the collect() after
//     the switch or binding that replaced its catalogue.  bind,
//     switch_locale and collect run one at a time, and never together with
//     zo::set_locale, zo::set_directory or zo::unload.
//  4. A failed bind or switch changes nothing.  Its error code is the kind
//     of failure (errc::cannot_open, errc::out_of_memory,
//     errc::bad_argument), and a zo::FailedLoad, when one is passed, says
//     which catalogue and which file of the expanded locale list failed.
#ifndef ZOLOCALE_CATALOG_HPP
#define ZOLOCALE_CATALOG_HPP

#include <zolocale.hpp>
#include <zolocale/env.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

namespace zo {

// Where a bind or a switch failed (ZO_STATUS_CATALOG and ZO_STATUS_FILE of
// its status): the catalogue (0 the default one, k the k-th one bound in
// the order of first binding), and the position of the file's locale in
// the expanded locale list (0 for the first).  -1 where no catalogue or
// file is concerned (a bad argument), and after success.
struct FailedLoad {
    std::int32_t catalog = -1;
    std::int32_t file = -1;
};

namespace detail {

// The error code of a status of zo_bindcatalog or zo_switchlocale, whose
// failures carry the catalogue and the file: the kind alone, in the
// "zolocale" category, so that it compares equal to errc::cannot_open and
// the others.  *where, when not null, gets the catalogue and the file.
[[nodiscard]] inline std::error_code named_status(std::int32_t status, FailedLoad *where) noexcept
{
    if (where != nullptr) {
        where->catalog = ZO_STATUS_CATALOG(status);
        where->file = ZO_STATUS_FILE(status);
    }
    return status_code(ZO_STATUS_KIND(status));
}

// The text to print key's arguments with: text when it is a translation
// that reads the same arguments as key (format::compatible, as tr_format),
// else key.
inline const char *checked_text(const char *key, const char *text) noexcept
{
    return text != key && format::compatible(key, text) ? text : key;
}

} // namespace detail

// Make locales, a list in the syntax of LANGUAGE ("pt_BR:pt:de"), the
// current locale list, and load every bound catalogue, and the default
// one when set_locale has loaded it, along it (zo_switchlocale).  All or
// nothing: on failure nothing changes (rule 4).  A null list gives
// errc::bad_argument: switch_locale_from_environment chooses one.
[[nodiscard]] inline std::error_code switch_locale(const char *locales, FailedLoad *where = nullptr) noexcept
{
    return detail::named_status(zo_switchlocale(locales), where);
}
[[nodiscard]] inline std::error_code switch_locale(const std::string &locales,
                                                   FailedLoad *where = nullptr) noexcept
{
    return switch_locale(locales.c_str(), where);
}

// switch_locale to the list that the environment asks for, chosen as
// gettext chooses it (LANGUAGE, LC_ALL, LC_MESSAGES, LANG; zolocale/env.h).
[[nodiscard]] inline std::error_code switch_locale_from_environment(FailedLoad *where = nullptr) noexcept
{
    return detail::named_status(zo_switchlocale_from_environment(), where);
}

// Release every catalogue that a switch or a binding has replaced since the
// last call (zo_collect): call it when no thread still uses a text looked
// up before the last switch.
inline void collect() noexcept { zo_collect(); }

// A catalogue by name (rule 1): the lookups and formatting calls of
// zolocale.hpp in that catalogue.
class Catalog {
public:
    // The default catalogue.
    constexpr Catalog() noexcept = default;
    // The catalogue `name`; null is the default catalogue.  The name is not
    // copied.
    constexpr explicit Catalog(const char *name) noexcept : name_(name) {}

    // The name given, or null for the default catalogue.
    [[nodiscard]] constexpr const char *name() const noexcept { return name_; }

    // Bind the catalogue to dir (null: the directory of set_directory at
    // each load) and load it along the current locale list
    // (zo_bindcatalog).  Binding again takes the new directory.  On failure
    // nothing changes (rule 4); the default catalogue, an empty name or one
    // holding '/', and a directory of 4096 bytes or more give
    // errc::bad_argument.
    [[nodiscard]] std::error_code bind(const char *dir = nullptr, FailedLoad *where = nullptr) const noexcept
    {
        return detail::named_status(zo_bindcatalog(name_, dir), where);
    }
    [[nodiscard]] std::error_code bind(const std::string &dir, FailedLoad *where = nullptr) const noexcept
    {
        return bind(dir.c_str(), where);
    }

    // The translation of key (zo_dgetsymbol), or key itself.
    [[nodiscard]] ZO_FORMAT_ARG(2) const char *tr(const char *key) const noexcept
    {
        return zo_dgetsymbol(name_, key);
    }
    // The same for a std::string key (valid as long as key when there is no
    // translation); a temporary key is refused, as by zo::tr.
    [[nodiscard]] const char *tr(const std::string &key) const noexcept { return zo_dgetsymbol(name_, key.c_str()); }
    const char *tr(const std::string &&key) const = delete;

    // The translation of key in context (zo_dpgetsymbol), or key itself.
    [[nodiscard]] ZO_FORMAT_ARG(3) const char *tr_ctx(const char *context, const char *key) const noexcept
    {
        return zo_dpgetsymbol(name_, context, key);
    }

    // The plural form of key for n (zo_dngetsymbol); without a translation
    // key when n is 1, else plural.
    [[nodiscard]] ZO_FORMAT_ARG(2) ZO_FORMAT_ARG(3) const char *tr_n(const char *key, const char *plural,
                                                                     unsigned long n) const noexcept
    {
        return zo_dngetsymbol(name_, key, plural, n);
    }

    // tr_n of key in context (zo_dnpgetsymbol).
    [[nodiscard]] ZO_FORMAT_ARG(3) ZO_FORMAT_ARG(4) const char *tr_nctx(const char *context, const char *key,
                                                                        const char *plural,
                                                                        unsigned long n) const noexcept
    {
        return zo_dnpgetsymbol(name_, context, key, plural, n);
    }

    // zo::tr_format in this catalogue: the translation when it reads key's
    // arguments, else key.
    [[nodiscard]] ZO_FORMAT_ARG(2) const char *tr_format(const char *key) const noexcept
    {
        return detail::checked_text(key, tr(key));
    }

    // zo::tr_format_ctx in this catalogue.
    [[nodiscard]] ZO_FORMAT_ARG(3) const char *tr_format_ctx(const char *context, const char *key) const noexcept
    {
        return detail::checked_text(key, tr_ctx(context, key));
    }

    // zo::tr_format_n in this catalogue: each form checked against plural.
    [[nodiscard]] ZO_FORMAT_ARG(2) ZO_FORMAT_ARG(3) const char *tr_format_n(const char *key, const char *plural,
                                                                            unsigned long n) const noexcept
    {
        return detail::checked_form(key, plural, n, tr_n(key, plural, n));
    }

    // zo::tr_format_nctx in this catalogue.
    [[nodiscard]] ZO_FORMAT_ARG(3) ZO_FORMAT_ARG(4) const char *tr_format_nctx(const char *context,
                                                                               const char *key,
                                                                               const char *plural,
                                                                               unsigned long n) const noexcept
    {
        return detail::checked_form(key, plural, n, tr_nctx(context, key, plural, n));
    }

    // zo::tr_vsnprintf and zo::tr_snprintf in this catalogue.  (The
    // attributes count the object as argument 1.)
    __attribute__((format(printf, 4, 0))) int tr_vsnprintf(char *buf, std::size_t size, const char *key,
                                                           std::va_list ap) const noexcept
    {
        return std::vsnprintf(buf, size, tr_format(key), ap);
    }
    __attribute__((format(printf, 4, 5))) int tr_snprintf(char *buf, std::size_t size, const char *key,
                                                          ...) const noexcept
    {
        std::va_list ap;
        va_start(ap, key);
        int n = tr_vsnprintf(buf, size, key, ap);
        va_end(ap);
        return n;
    }

    // zo::tr_vsnprintf_n and zo::tr_snprintf_n in this catalogue.
    __attribute__((format(printf, 4, 0))) __attribute__((format(printf, 5, 0))) int
    tr_vsnprintf_n(char *buf, std::size_t size, const char *key, const char *plural, unsigned long n,
                   std::va_list ap) const noexcept
    {
        return std::vsnprintf(buf, size, tr_format_n(key, plural, n), ap);
    }
    __attribute__((format(printf, 4, 0))) __attribute__((format(printf, 5, 7))) int
    tr_snprintf_n(char *buf, std::size_t size, const char *key, const char *plural, unsigned long n,
                  ...) const noexcept
    {
        std::va_list ap;
        va_start(ap, n);
        // Not through tr_vsnprintf_n: clang (14) does not follow plural as a
        // format through a second member call's attributes.
        int r = std::vsnprintf(buf, size, tr_format_n(key, plural, n), ap);
        va_end(ap);
        return r;
    }

private:
    const char *name_ = nullptr;
};

} // namespace zo

#endif // ZOLOCALE_CATALOG_HPP
