// SPDX-License-Identifier: MIT
//
// zolocale.hpp: the C++17 interface over the C calls of zolocale.h.
//
// Header-only and thin: every function here ends in one or a few calls of
// the shared library, which gains no code and no exported name from it.
// It includes no <memory_resource> and no <functional>:
// zo::ArenaResource, the std::pmr resource over an arena, has its own
// header, <zolocale/arena_resource.hpp>.
//
// Rules of this layer:
//  1. Nothing here throws of its own, so it builds with -fno-exceptions
//     -fno-rtti.  Run-time failures come back as a null pointer, false or
//     a std::error_code (category zo::category(), named "zolocale", whose
//     messages say what each status of the library means).  Broken
//     preconditions (a bad alignment, a reversed range) are programming
//     errors: they are reported on standard error and abort, as the
//     library's own assertions do.  Results that must not be dropped
//     (error codes, scope guards, pieces, lookups, new table entries) are
//     [[nodiscard]].
//  2. zo::Arena owns one arena handle and releases its arena in its
//     destructor.  It can be neither copied nor moved, as
//     std::pmr::monotonic_buffer_resource: the C tables, the scope guards
//     and the resources keep the address of its handle, so a moved arena
//     would leave them pointing at the old object (a std::vector<Arena>
//     that grows, for instance).  An arena that must change hands lives
//     behind a std::unique_ptr<zo::Arena>.
//  3. Only trivially destructible types live in an arena (make<T>,
//     SymbolTable<T>): the arena never runs a destructor, its memory is
//     released as a whole.
//  4. How the caller's function objects reach the C callbacks:
//     - SymbolTable's Hash and Eq are types, default-constructed afresh for
//       every call: hsMakeTab's callbacks take no context, so these must be
//       stateless (empty) classes.  A static assertion says so.  They must
//       not throw either: a C call in the middle of linking an entry cannot
//       be unwound, so an exception from them ends in std::terminate.
//     - The comparisons of zo::sort and SymbolTable::for_each_sorted may be
//       any callable.  The C callbacks of ssort and of the sorted listing
//       take no context either; a stateless comparison (an empty,
//       default-constructible class) is made afresh in the callback, any
//       other one is reached through a per-thread pointer that the call
//       sets and restores, so that calls from several threads and nested
//       calls keep their own.
//     - zo::sort_slots hands its comparison to assort as the context.
//  5. Comparisons are "less than" predicates, as for std::sort: the C
//     sorts' result "> 0, the first belongs after the second" is
//     less(second, first).  Each C comparison is exactly one call of the
//     predicate, so the sorts make the same comparisons as the C calls.
//  6. Comparisons and visitors may throw.  No exception ever passes through
//     a C frame: the callback catches it and keeps it, every later callback
//     of the same C call returns at once without calling the caller's
//     function again (the C sorts then exchange nothing more, the listing
//     visits nothing more), the C call returns and frees what it took, and
//     the exception is thrown again from there.  A sort interrupted so
//     leaves the range in some order of its elements.  Callables that are
//     noexcept, and every build without exceptions, skip all of this.
//  7. The translated printf (tr_snprintf) formats with a translation only
//     when printf, given the key's arguments, cannot misread them with it
//     (zo::format::can_misread of zolocale/format.hpp, the judge that
//     `zocat import` refuses by); otherwise it formats with the key, so a
//     bad translation cannot make it read arguments that were never passed.
//     The compiler checks the arguments against the key: tr and
//     tr_format carry format_arg, so printf(zo::tr("%d files"), "eight")
//     is warned about as printf("%d files", "eight") would be.  The calls
//     with a count (tr_format_n, tr_snprintf_n) print the plural's
//     arguments, so each form, the untranslated key too, is checked
//     against the plural at run time; a form may leave out the last of
//     them ("one day").  The key is checked against the plural at compile
//     time too where the compiler can: clang warns about
//     tr_snprintf_n(buf, size, "%s file", "%lu files", n, n) (g++ has no
//     such check: there the run-time one stands alone, and prints the
//     plural for n == 1).
//  8. The catalogue calls share the process-wide state of the C calls and
//     their rules (zolocale/locale.h): lookups in any number of threads,
//     beside a switch_locale or a binding in one; a load or an unload only
//     while no other call runs.  A translation stays valid until the next
//     successful load or unload, or, when a switch replaced its catalogue,
//     until collect().
#ifndef ZOLOCALE_HPP
#define ZOLOCALE_HPP

#include <zolocale.h>
#include <zolocale/env.h>
#include <zolocale/format.hpp>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#if defined(__cpp_exceptions)
#include <exception>
#endif

// The code that runs the caller's callables (rule 6) differs with the
// exception setting: with exceptions it keeps what they throw in its call
// state, without it has no room for that and catches nothing.  Everything
// built on it (SymbolTable, zo::sort, zo::sort_slots, ArenaResource) lives
// in an inline namespace named after the setting, so that units built with
// and without -fno-exceptions never share a mangled name with two meanings:
// each gets its own code, whichever copy the linker keeps.  zo::Arena, the
// error category and the catalogue calls are the same for both.  A
// SymbolTable in a function's signature names the setting, so such a
// function links only to units built as its own.
#if defined(__cpp_exceptions)
#define ZOLOCALE_HPP_CALLS with_exceptions
#else
#define ZOLOCALE_HPP_CALLS without_exceptions
#endif

// libstdc++'s checked iterator, of three parameters since GCC 9, declared
// for known_contiguous below.
#if defined(__GLIBCXX__) && defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE >= 9
#define ZOLOCALE_HPP_SAFE_ITERATOR 1
namespace __gnu_debug {
template <typename Iterator, typename Sequence, typename Category>
class _Safe_iterator;
}
#endif

// ZO_FORMAT_ARG(n), from <zolocale/locale.h>, marks tr and tr_format:
// their result is a printf format taking the arguments of their key.

namespace zo {

// ---------------------------------------------------------------------------
// Status codes
// ---------------------------------------------------------------------------

// The library's failure statuses as an error code enumeration.
enum class errc : std::int32_t {
    bad_argument = ZO_EARG,            // a required text is null
    cannot_open = ZO_EOPEN,            // the catalogue file cannot be opened or read
    out_of_memory = ZO_ENOMEM,         // the catalogue's table or an entry
    arena_out_of_memory = HE_ENOMEM,   // an arena can get no memory
    listing_out_of_memory = HS_ENOMEM, // a sorted listing gets no scratch array
};

namespace detail {

// The category of the library's statuses; ENOMEM-like ones are also
// equivalent to std::errc::not_enough_memory, ZO_EARG to invalid_argument.
// Visible outside any shared object that includes it, whatever its
// -fvisibility, so that the dynamic linker can make one of it (see
// category()).  A header-only class: its virtual functions are inline, so
// every unit that uses it has its vtable (clang's -Wweak-vtables says so,
// and is quiet here).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wweak-vtables"
#endif
class __attribute__((visibility("default"))) Category final : public std::error_category {
public:
    constexpr Category() noexcept = default;
    const char *name() const noexcept override { return "zolocale"; }

    std::string message(int status) const override
    {
        switch (status) {
        case 0:
            return "success";
        case ZO_EARG:
            return "a required text is null";
        case ZO_EOPEN:
            return "the catalogue file cannot be opened or read";
        case ZO_ENOMEM:
            return "no memory for the catalogue's table or an entry";
        case HE_ENOMEM:
            return "the arena can get no memory";
        case HS_ENOMEM:
            return "no memory for the sorted listing's scratch array";
        default:
            return "unknown zolocale status " + std::to_string(status);
        }
    }

    std::error_condition default_error_condition(int status) const noexcept override
    {
        switch (status) {
        case ZO_EARG:
            return std::errc::invalid_argument;
        case ZO_ENOMEM:
        case HE_ENOMEM:
        case HS_ENOMEM:
            return std::errc::not_enough_memory;
        default:
            return {status, *this};
        }
    }
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

} // namespace detail

// The "zolocale" error category.  Error codes compare by the category's
// address, so there must be one object of it in the process: the function
// and its object have default visibility even under -fvisibility=hidden,
// and the dynamic linker binds every shared object to the first copy
// loaded.  A program's own copy takes part only when the program exports
// its symbols (-rdynamic, CMake's ENABLE_EXPORTS), as programs that load
// plugins do.  The object is made in place at the first call and never
// destroyed: error codes stay usable in destructors that run at exit.
__attribute__((visibility("default"))) inline const std::error_category &category() noexcept
{
    alignas(detail::Category) static unsigned char storage[sizeof(detail::Category)];
    static const detail::Category *const instance = ::new (static_cast<void *>(storage)) detail::Category();
    return *instance;
}

// The error code of e, in the "zolocale" category.
[[nodiscard]] inline std::error_code make_error_code(errc e) noexcept
{
    return {static_cast<int>(e), category()};
}

// The error code of a status returned by a C call; empty for 0.
[[nodiscard]] inline std::error_code status_code(std::int32_t status) noexcept
{
    return status == 0 ? std::error_code() : std::error_code(status, category());
}

} // namespace zo

namespace std {
template <>
struct is_error_code_enum<zo::errc> : true_type {};
} // namespace std

namespace zo {

// Equality by operator==, the default Eq of SymbolTable (std::equal_to
// without <functional>); it compares a probe of another type too.
struct equal_to {
    template <class A, class B>
    constexpr bool operator()(const A &a, const B &b) const noexcept(noexcept(a == b))
    {
        return a == b;
    }
};

namespace detail {

// Report a broken precondition of this layer and stop, as the library's
// assertions do: such a call has no sound result.
[[noreturn]] inline void fail(const char *what) noexcept
{
    std::fprintf(stderr, "zolocale.hpp: %s\n", what);
    std::abort();
}

// Construct a T at p from args: with parentheses when T has such a
// constructor, otherwise as an aggregate (T{args...}).
template <class T, class... Args>
T *make_at(void *p, Args &&...args)
{
    if constexpr (std::is_constructible_v<T, Args...>)
        return ::new (p) T(std::forward<Args>(args)...);
    else
        return ::new (p) T{std::forward<Args>(args)...};
}

// Whether make_at<T>(p, args...) cannot throw.
template <class T, class... Args>
constexpr bool nothrow_make() noexcept
{
    if constexpr (std::is_constructible_v<T, Args...>)
        return std::is_nothrow_constructible_v<T, Args...>;
    else
        return noexcept(T{std::declval<Args>()...});
}

// The address of x, without <memory>.
template <class T>
constexpr T *address_of(T &x) noexcept
{
    return __builtin_addressof(x);
}

// A comparison made afresh in a callback: an empty, default-constructible
// class, such as std::less<> or a hand-written functor.
template <class F>
constexpr bool stateless = std::is_empty_v<F> && std::is_default_constructible_v<F>;

} // namespace detail

namespace detail {
inline namespace ZOLOCALE_HPP_CALLS {

// One C call that runs the caller's callables: the callable a
// context-free callback is to reach, and the first exception that one of
// them threw (rule 6).
struct CallState {
    void *fn = nullptr;
#if defined(__cpp_exceptions)
    std::exception_ptr error;
#endif
    // Whether a callable of this call has thrown: the rest are skipped.
    bool stopped() const noexcept
    {
#if defined(__cpp_exceptions)
        return static_cast<bool>(error);
#else
        return false;
#endif
    }
    // Throw again what a callable threw, once the C call has returned.
    void rethrow()
    {
#if defined(__cpp_exceptions)
        if (error)
            std::rethrow_exception(error);
#endif
    }
};

// The state of the innermost context-free C callback of this thread.
inline thread_local CallState *callback_state = nullptr;

// Points callback_state at a call's state for the lifetime of the guard
// and restores the pointer before, so that nested calls and other threads
// keep theirs.
class StateGuard {
public:
    explicit StateGuard(CallState &st) noexcept : saved_(callback_state) { callback_state = &st; }
    ~StateGuard() { callback_state = saved_; }
    StateGuard(const StateGuard &) = delete;
    StateGuard &operator=(const StateGuard &) = delete;

private:
    CallState *saved_;
};

// Call f(args...) from a C callback: its result, or `skipped` when a
// callable of the call has thrown before or throws now (the exception is
// kept in st).  A noexcept call goes straight through.
template <class R, class F, class... Args>
R guarded_call(CallState *st, R skipped, F &f, Args &&...args) noexcept
{
#if defined(__cpp_exceptions)
    if constexpr (noexcept(f(std::forward<Args>(args)...))) {
        return static_cast<R>(f(std::forward<Args>(args)...));
    } else {
        if (st->stopped())
            return skipped;
        try {
            return static_cast<R>(f(std::forward<Args>(args)...));
        } catch (...) {
            st->error = std::current_exception();
            return skipped;
        }
    }
#else
    (void)st;
    (void)skipped;
    return static_cast<R>(f(std::forward<Args>(args)...));
#endif
}

// The C result of less for the elements x (lower index) and y: > 0 when
// y is less than x, that is, when x belongs after y.  One call of less;
// 0 (no exchange) once a comparison of this call has thrown.
template <class Less, class T>
int compare_result(const T &x, const T &y) noexcept
{
    CallState *st = callback_state;
    if constexpr (stateless<Less>) {
        Less less{};
        return guarded_call(st, false, less, y, x) ? 1 : 0;
    } else {
        return guarded_call(st, false, *static_cast<Less *>(st->fn), y, x) ? 1 : 0;
    }
}

// A context-free C comparison of two elements through less.
template <class T, class Less>
int callback_compare(const void *a, const void *b) noexcept
{
    return compare_result<Less>(*static_cast<const T *>(a), *static_cast<const T *>(b));
}

// assort's slot comparison: the slots' values (pointers) given to less,
// which the context's state holds.
template <class P, class Less>
int slot_compare(const void *a, const void *b, void *ctx) noexcept
{
    CallState *st = static_cast<CallState *>(ctx);
    return guarded_call(st, false, *static_cast<Less *>(st->fn), *static_cast<const P *>(b),
                        *static_cast<const P *>(a))
               ? 1
               : 0;
}

} // namespace ZOLOCALE_HPP_CALLS
} // namespace detail

namespace detail {

// Whether It is known to be contiguous without C++20's concept: pointers,
// and the iterators of std::vector and std::basic_string (libstdc++ and
// libc++ wrap a pointer for them; std::array's and std::basic_string_view's
// are pointers there).  zo::is_contiguous_iterator can add others.
template <class It>
struct known_contiguous : std::is_pointer<It> {};
#if defined(__GLIBCXX__)
template <class P, class C>
struct known_contiguous<__gnu_cxx::__normal_iterator<P, C>> : std::is_pointer<P> {};
#endif
#if defined(ZOLOCALE_HPP_SAFE_ITERATOR)
// The checked iterators of libstdc++'s debug mode (-D_GLIBCXX_DEBUG) wrap
// the plain ones: a checked std::vector iterator is contiguous.
template <class It, class Seq>
struct known_contiguous<__gnu_debug::_Safe_iterator<It, Seq, std::random_access_iterator_tag>>
    : known_contiguous<It> {};
#endif
#if defined(_LIBCPP_VERSION)
template <class P>
struct known_contiguous<std::__wrap_iter<P>> : std::is_pointer<P> {};
#endif

} // namespace detail

// Whether It is a contiguous iterator, for zo::sort and zo::sort_slots:
// C++20's std::contiguous_iterator where there is one; in C++17 pointers
// and the iterators of std::vector, std::array, std::string and
// std::string_view.  A program may specialise it for another iterator
// whose elements lie next to each other in memory.
template <class It, class = void>
struct is_contiguous_iterator
#if defined(__cpp_lib_concepts) && __cpp_lib_concepts >= 202002L
    : std::bool_constant<std::contiguous_iterator<It>> {
};
#else
    : detail::known_contiguous<It> {
};
#endif

// ---------------------------------------------------------------------------
// Arenas
// ---------------------------------------------------------------------------

// One arena: a handle variable of its own, empty at first, released (every
// block back to malloc) by the destructor.  Pieces never move and stay
// valid until the arena is released, rolled back past them or trimmed.
// Neither copied nor moved (rule 2).
class Arena {
public:
    // Every piece starts at a multiple of this many bytes.
    static constexpr std::size_t alignment = HE_ROUNDING;
    // The largest piece a block holds, and the largest alignment a piece
    // may ask for (the largest power of two that a block holds).
    static constexpr std::size_t max_piece = (HE_BLOCK_MAX - sizeof(HeBlock)) / HE_ROUNDING * HE_ROUNDING;
    static constexpr std::size_t max_alignment = [] {
        std::size_t a = 1;
        while (a <= max_piece / 2)
            a *= 2;
        return a;
    }();

    class Scope;

    Arena() noexcept = default;
    ~Arena() { he_free(hp_); }
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    Arena(Arena &&) = delete;
    Arena &operator=(Arena &&) = delete;

    // Whether align is a power of two of at most max_alignment.
    static constexpr bool valid_alignment(std::size_t align) noexcept
    {
        return align != 0 && (align & (align - 1)) == 0 && align <= max_alignment;
    }

    // n bytes aligned to `align`, not zero-filled; null when no memory can
    // be had or n with the alignment's padding is more than max_piece.
    // align must be a power of two of at most max_alignment (a programming
    // error otherwise, reported and aborted).
    [[nodiscard]] void *allocate(std::size_t n, std::size_t align = alignment) noexcept
    {
        if (!valid_alignment(align))
            detail::fail("zo::Arena::allocate: the alignment is not a power of two "
                         "of at most Arena::max_alignment");
        std::size_t pad = align > alignment ? align - alignment : 0; // < max_piece
        if (n > max_piece - pad)
            return nullptr;
        void *p = nullptr;
        if (he_alloc(&hp_, &p, static_cast<std::int32_t>(n + pad), 0) != 0)
            return nullptr;
        // Pieces are `alignment`-aligned, so pad bytes reach any `align`.
        std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
        std::uintptr_t mask = align - 1;
        return reinterpret_cast<void *>((at + mask) & ~mask);
    }

    // A T made from args in the arena (an aggregate is brace-initialised);
    // null when no memory can be had.  T's destructor never runs.
    template <class T, class... Args>
    [[nodiscard]] T *make(Args &&...args) noexcept(detail::nothrow_make<T, Args...>())
    {
        static_assert(std::is_trivially_destructible_v<T>,
                      "an arena runs no destructor: its memory is released as a whole, "
                      "so only trivially destructible types may live in it");
        static_assert(alignof(T) <= max_alignment, "no arena block holds this alignment");
        void *p = allocate(sizeof(T), alignof(T));
        return p == nullptr ? nullptr : detail::make_at<T>(p, std::forward<Args>(args)...);
    }

    // Make sure some block has n free bytes: empty, or the arena's
    // out-of-memory status (the arena then unchanged).  As the C call, a
    // request over a largest block's room adds such a block and succeeds.
    [[nodiscard]] std::error_code prealloc(std::size_t n) noexcept
    {
        if (n > static_cast<std::size_t>(INT32_MAX))
            return make_error_code(errc::arena_out_of_memory);
        return status_code(he_prealloc(&hp_, static_cast<std::int32_t>(n)));
    }

    // Empty every block and keep it: every piece and every mark is spent.
    void trim() noexcept { he_trim(hp_); }

    // Bytes taken from malloc, headers and free space included.
    [[nodiscard]] std::uint32_t total_size() const noexcept { return he_total_size(hp_); }

    // The largest free count of any block; 0 while the arena is empty.
    [[nodiscard]] std::uint32_t max_free() const noexcept
    {
        return he_max_free(const_cast<HeBlock **>(&hp_));
    }

    // The handle's address, for the C calls (he_alloc, hsMakeTab, ...).
    [[nodiscard]] HeBlock **handle() noexcept { return &hp_; }

    // A guard that rolls the arena back to this moment when it ends.
    [[nodiscard]] Scope scope() noexcept;

private:
    HeBlock *hp_ = nullptr; // the newest block, null while empty
};

// A mark of an arena, taken when the guard is made and rolled back when it
// ends, unless release() keeps what was carved since.  Guards of one arena
// end in the reverse order of their making (as automatic objects do).
// A guard over an empty arena takes no mark: its rollback releases every
// block.  When the mark's record cannot be had, the guard holds nothing
// (operator bool is false) and rolls nothing back.  trim() spends every
// mark of the arena: release() or roll back its guards before.
class [[nodiscard]] Arena::Scope {
public:
    explicit Scope(Arena &arena) noexcept : arena_(&arena)
    {
        if (arena.hp_ != nullptr && he_mark(&arena.hp_, &mark_) != 0)
            arena_ = nullptr;
    }
    ~Scope() { rollback(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
    Scope(Scope &&other) noexcept
        : arena_(std::exchange(other.arena_, nullptr)), mark_(std::exchange(other.mark_, nullptr))
    {
    }
    Scope &operator=(Scope &&) = delete;

    // Whether the guard will roll back (it holds a mark or an empty start).
    explicit operator bool() const noexcept { return arena_ != nullptr; }

    // Roll the arena back now; the guard then holds nothing.
    void rollback() noexcept
    {
        if (arena_ == nullptr)
            return;
        if (mark_ != nullptr) {
            he_truncate(&arena_->hp_, mark_);
        } else {
            he_free(arena_->hp_);
            arena_->hp_ = nullptr;
        }
        arena_ = nullptr;
        mark_ = nullptr;
    }

    // Keep everything carved since the mark; the mark's record stays too.
    void release() noexcept
    {
        arena_ = nullptr;
        mark_ = nullptr;
    }

private:
    Arena *arena_;            // the arena to roll back, or null
    HeMark *mark_ = nullptr;  // the mark, or null for an arena empty at the start
};

inline Arena::Scope Arena::scope() noexcept { return Scope(*this); }

// ---------------------------------------------------------------------------
// Symbol tables
// ---------------------------------------------------------------------------

inline namespace ZOLOCALE_HPP_CALLS {

// A typed symbol table of T entries in an arena, over the hs* calls.
// Hash gives a std::uint32_t for a const T&, Eq says whether two are
// equal; both are stateless types that do not throw (see rule 4).  A
// lookup passes the probe first.  Entries are not copied or moved once
// made: pointers to them stay valid as long as the arena holds them,
// erased ones included.  One thread at a time per table.
//
// A const table hands out const entries only (const T&, const T*); its
// lookups, iterations and listings are those of the table.  Changing the
// fields that Hash or Eq read in an entry that is linked is the caller's
// business: lookups then miss it, but erase() still unlinks it.
//
// The C table's payloads start at multiples of Arena::alignment (4 bytes
// on 32-bit targets).  A T that needs no more is the payload itself; a
// stricter-aligned T (a double on armhf, an alignas type) gets a payload
// that points at it, with the T placed aligned later in the same piece.
template <class T, class Hash, class Eq = equal_to>
class SymbolTable {
    static_assert(std::is_trivially_destructible_v<T>,
                  "a table's entries live in an arena, which runs no destructor");
    static_assert(detail::stateless<Hash> && detail::stateless<Eq>,
                  "the table's C callbacks take no context: Hash and Eq must be empty, "
                  "default-constructible types, made afresh for every call");

    static constexpr bool boxed = alignof(T) > Arena::alignment;
    // A boxed payload: the entry's address.  The entry follows in the same
    // piece, aligned, with the payload's address stored just in front of it.
    struct Box {
        T *entry;
    };
    static constexpr std::size_t box_head = sizeof(Box) + sizeof(void *);
    static constexpr std::size_t payload_size =
        boxed ? box_head + (alignof(T) - Arena::alignment) + sizeof(T) : sizeof(T);
    static_assert(sizeof(T) <= INT32_MAX - box_head - alignof(T), "a payload's size is a 32-bit count");

    // T, or const T for the const members.
    template <bool Const>
    using entry_t = std::conditional_t<Const, const T, T>;

public:
    // Iterates over the entries equal to a probe, newest first; the const
    // one gives const entries, and a mutable one converts to it.
    template <bool Const>
    class basic_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = entry_t<Const> *;
        using reference = entry_t<Const> &;

        basic_iterator() noexcept = default;
        template <bool C = Const, std::enable_if_t<C, int> = 0>
        basic_iterator(const basic_iterator<false> &it) noexcept : tabp_(it.tabp_), isym_(it.isym_)
        {
        }
        reference operator*() const noexcept { return *entry_of(isym_); }
        pointer operator->() const noexcept { return entry_of(isym_); }
        basic_iterator &operator++() noexcept
        {
            isym_ = hsNextSym(tabp_, isym_);
            return *this;
        }
        basic_iterator operator++(int) noexcept
        {
            basic_iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const basic_iterator &a, const basic_iterator &b) noexcept
        {
            return a.isym_ == b.isym_;
        }
        friend bool operator!=(const basic_iterator &a, const basic_iterator &b) noexcept
        {
            return a.isym_ != b.isym_;
        }

    private:
        friend class SymbolTable;
        friend class basic_iterator<true>;
        basic_iterator(SymTab *tabp, void *isym) noexcept : tabp_(tabp), isym_(isym) {}
        SymTab *tabp_ = nullptr;
        void *isym_ = nullptr; // the payload; null at the end
    };
    using iterator = basic_iterator<false>;
    using const_iterator = basic_iterator<true>;

    // The entries equal to one probe, for a range-for.
    template <bool Const>
    struct basic_range {
        basic_iterator<Const> first;
        basic_iterator<Const> begin() const noexcept { return first; }
        basic_iterator<Const> end() const noexcept { return basic_iterator<Const>(); }
    };
    using range = basic_range<false>;
    using const_range = basic_range<true>;

    // Iterates over every linked entry in table order (chain by chain, the
    // newest of each chain first), as for_each visits them.  Unlinking the
    // entry it stands on ends its use; unlinking others is fine.
    template <bool Const>
    class basic_table_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = entry_t<Const> *;
        using reference = entry_t<Const> &;

        basic_table_iterator() noexcept = default;
        template <bool C = Const, std::enable_if_t<C, int> = 0>
        basic_table_iterator(const basic_table_iterator<false> &it) noexcept
            : tabp_(it.tabp_), link_(it.link_), chain_(it.chain_)
        {
        }
        reference operator*() const noexcept { return *entry_of(payload_of_link(link_)); }
        pointer operator->() const noexcept { return entry_of(payload_of_link(link_)); }
        basic_table_iterator &operator++() noexcept
        {
            link_ = link_->next;
            settle();
            return *this;
        }
        basic_table_iterator operator++(int) noexcept
        {
            basic_table_iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const basic_table_iterator &a, const basic_table_iterator &b) noexcept
        {
            return a.link_ == b.link_;
        }
        friend bool operator!=(const basic_table_iterator &a, const basic_table_iterator &b) noexcept
        {
            return a.link_ != b.link_;
        }

    private:
        friend class SymbolTable;
        friend class basic_table_iterator<true>;
        explicit basic_table_iterator(SymTab *tabp) noexcept : tabp_(tabp), link_(tabp->bucket[0]) { settle(); }
        // Move on from an ended chain to the next one that holds a link.
        void settle() noexcept
        {
            while (link_ == nullptr && ++chain_ < tabp_->nBuckets)
                link_ = tabp_->bucket[chain_];
        }
        SymTab *tabp_ = nullptr;
        SymLink *link_ = nullptr; // null at the end
        std::int32_t chain_ = 0;
    };
    using table_iterator = basic_table_iterator<false>;
    using const_table_iterator = basic_table_iterator<true>;

    // An empty table of `buckets` chains (127 when 0 or less) in arena.
    // Check it with operator bool: false when the arena had no memory, and
    // then no other member may be called.
    explicit SymbolTable(Arena &arena, std::int32_t buckets = 0) noexcept
        : tabp_(hsMakeTab(arena.handle(), buckets, &hash_of, &compare))
    {
    }

    explicit operator bool() const noexcept { return tabp_ != nullptr; }
    // The C table, for the hs* calls; a const table gives it const.
    [[nodiscard]] SymTab *get() noexcept { return tabp_; }
    [[nodiscard]] const SymTab *get() const noexcept { return tabp_; }

    // The number of entries now linked, and whether there is none.
    [[nodiscard]] std::size_t size() const noexcept { return static_cast<std::size_t>(tabp_->nSyms); }
    [[nodiscard]] bool empty() const noexcept { return tabp_->nSyms == 0; }

    // Every linked entry, in table order.
    [[nodiscard]] table_iterator begin() noexcept { return table_iterator(tabp_); }
    [[nodiscard]] table_iterator end() noexcept { return table_iterator(); }
    [[nodiscard]] const_table_iterator begin() const noexcept { return const_table_iterator(tabp_); }
    [[nodiscard]] const_table_iterator end() const noexcept { return const_table_iterator(); }
    [[nodiscard]] const_table_iterator cbegin() const noexcept { return begin(); }
    [[nodiscard]] const_table_iterator cend() const noexcept { return end(); }

    // A new entry made from args (an aggregate is brace-initialised),
    // linked in front of any equal one, which it hides; null when the arena
    // has no memory.  The pointer is the only way to learn of that.
    template <class... Args>
    [[nodiscard]] T *emplace(Args &&...args) noexcept(detail::nothrow_make<T, Args...>())
    {
        void *isym = hsNewSym(tabp_, static_cast<std::int32_t>(payload_size));
        if (isym == nullptr)
            return nullptr;
        void *at = isym;
        if constexpr (boxed) {
            std::uintptr_t p = reinterpret_cast<std::uintptr_t>(isym) + box_head;
            std::uintptr_t mask = std::uintptr_t{alignof(T)} - 1;
            at = reinterpret_cast<void *>((p + mask) & ~mask);
            ::new (static_cast<char *>(at) - sizeof(void *)) void *(isym);
            ::new (isym) Box{static_cast<T *>(at)};
        }
        T *e = detail::make_at<T>(at, std::forward<Args>(args)...);
        hsAddSym(tabp_, isym);
        return e;
    }

    // The newest entry equal to probe, or null.  probe may be any T, or a
    // value of another type K that Hash and Eq take as well (Hash(probe)
    // giving the hash of the entries equal to it, Eq(probe, entry)): a
    // std::string_view for entries keyed by a const char *, say.
    template <class K>
    [[nodiscard]] T *find(const K &probe) noexcept(nothrow_probe<K>())
    {
        return find_entry(probe);
    }
    template <class K>
    [[nodiscard]] const T *find(const K &probe) const noexcept(nothrow_probe<K>())
    {
        return find_entry(probe);
    }
    [[nodiscard]] T *find(const T &probe) noexcept { return find_entry(probe); }
    [[nodiscard]] const T *find(const T &probe) const noexcept { return find_entry(probe); }

    // Whether an entry equal to probe is linked (probe as for find()).
    template <class K>
    [[nodiscard]] bool contains(const K &probe) const noexcept(nothrow_probe<K>())
    {
        return find_entry(probe) != nullptr;
    }

    // Every entry equal to probe, newest first.
    [[nodiscard]] range find_all(const T &probe) noexcept { return range{iterator(tabp_, first_of(probe))}; }
    [[nodiscard]] const_range find_all(const T &probe) const noexcept
    {
        return const_range{const_iterator(tabp_, first_of(probe))};
    }

    // Unlink an entry of this table; its memory stays in the arena.  False,
    // with nothing changed, for an entry that is not linked in this table
    // (erased before, of another table, or null).  The entry's links say
    // whether it is linked, not its key: an entry whose key changed since
    // it was made is still unlinked.
    bool erase(const T *entry) noexcept
    {
        if (entry == nullptr || !linked(entry))
            return false;
        hsDelSym(tabp_, payload_of(entry));
        return true;
    }

    // Unlink every entry; their memory stays in the arena.
    void clear() noexcept
    {
        for (std::int32_t i = 0; i < tabp_->nBuckets; i++)
            while (tabp_->bucket[i] != nullptr)
                hsDelSym(tabp_, payload_of_link(tabp_->bucket[i]));
    }

    // Call f(T&) for every entry in table order (chain by chain, the
    // newest of each chain first); f(const T&) for a const table.  An
    // exception from f ends the listing and is thrown again after it
    // (rule 6).
    template <class F>
    void for_each(F &&f)
    {
        list_all<T>(f);
    }
    template <class F>
    void for_each(F &&f) const
    {
        list_all<const T>(f);
    }

    // Call f(T&) (f(const T&) for a const table) for every entry in
    // ascending order by the predicate less (any callable, given const
    // T&), with the comparisons of the C sorted listing.  The listing's
    // out-of-memory code, with no call of f, or empty.  An exception from
    // less or f ends the listing (the listing frees its scratch array) and
    // is thrown again after it (rule 6).
    template <class Less, class F>
    [[nodiscard]] std::error_code for_each_sorted(Less less, F &&f)
    {
        return list_sorted<T>(less, f);
    }
    template <class Less, class F>
    [[nodiscard]] std::error_code for_each_sorted(Less less, F &&f) const
    {
        return list_sorted<const T>(less, f);
    }

private:
    template <class K>
    static constexpr bool nothrow_probe() noexcept
    {
        return noexcept(Hash{}(std::declval<const K &>())) &&
               noexcept(Eq{}(std::declval<const K &>(), std::declval<const T &>()));
    }

    // The newest entry equal to probe, or null.
    template <class K>
    T *find_entry(const K &probe) const noexcept(nothrow_probe<K>())
    {
        static_assert(std::is_invocable_v<const Hash &, const K &> &&
                          std::is_invocable_r_v<bool, const Eq &, const K &, const T &>,
                      "a probe needs Hash(probe) and Eq(probe, entry)");
        std::uint32_t chain = static_cast<std::uint32_t>(Hash{}(probe)) %
                              static_cast<std::uint32_t>(tabp_->nBuckets);
        for (SymLink *l = tabp_->bucket[chain]; l != nullptr; l = l->next) {
            T *e = entry_of(payload_of_link(l));
            if (Eq{}(probe, static_cast<const T &>(*e)))
                return e;
        }
        return nullptr;
    }
    // The payload of the newest entry equal to probe, or null.
    void *first_of(const T &probe) const noexcept
    {
        T *first = find_entry(probe);
        return first == nullptr ? nullptr : payload_of(first);
    }

    // A visitor must take the entries as the table gives them.
    template <class E, class Fn>
    static constexpr void check_visitor() noexcept
    {
        static_assert(std::is_invocable_v<Fn &, E &>,
                      "for_each and for_each_sorted call f(T&), and f(const T&) on a const table: "
                      "a const table gives no mutable entry");
    }

    template <class E, class F>
    void list_all(F &f) const
    {
        using Fn = std::remove_reference_t<F>;
        check_visitor<E, Fn>();
        detail::CallState st;
        st.fn = const_cast<void *>(static_cast<const void *>(detail::address_of(f)));
        hsPtab(tabp_, &visit<E, Fn>, reinterpret_cast<std::uintptr_t>(&st), nullptr);
        st.rethrow();
    }

    template <class E, class Less, class F>
    std::error_code list_sorted(Less &less, F &f) const
    {
        using Fn = std::remove_reference_t<F>;
        check_visitor<E, Fn>();
        detail::CallState st;
        st.fn = detail::address_of(less);
        VisitSorted<Fn> vs{&st, detail::address_of(f)};
        std::int32_t status;
        {
            detail::StateGuard guard(st);
            status = hsPtab(tabp_, &visit_sorted<E, Fn>, reinterpret_cast<std::uintptr_t>(&vs),
                            &sorted_compare<Less>);
        }
        st.rethrow();
        return status_code(status);
    }

    // The entry of a payload (null stays null), and the payload of an entry.
    static T *entry_of(const void *isym) noexcept
    {
        if constexpr (boxed)
            return isym == nullptr ? nullptr : static_cast<const Box *>(isym)->entry;
        else
            return static_cast<T *>(const_cast<void *>(isym));
    }
    static void *payload_of(const T *entry) noexcept
    {
        if constexpr (boxed) {
            // The payload's address in front of the entry (see emplace).
            void *isym;
            std::memcpy(&isym, reinterpret_cast<const char *>(entry) - sizeof(void *), sizeof isym);
            return isym;
        } else {
            return const_cast<T *>(entry);
        }
    }
    // The payload behind a link: it follows the link in the same piece;
    // and the link in front of a payload.
    static void *payload_of_link(SymLink *l) noexcept { return reinterpret_cast<char *>(l) + sizeof(SymLink); }
    static SymLink *link_of_payload(void *isym) noexcept
    {
        return static_cast<SymLink *>(static_cast<void *>(static_cast<char *>(isym) - sizeof(SymLink)));
    }

    // Whether entry is linked in this table.  Its link says whether it is
    // linked at all (the pointer its pprev names points back at it), and it
    // is this table's when the link is in one of its chains: most often
    // the chain of the entry's hash, but after a change of its key in any.
    bool linked(const T *entry) const noexcept
    {
        void *isym = payload_of(entry);
        SymLink *l = link_of_payload(isym);
        if (l->pprev == nullptr || *l->pprev != l)
            return false; // never linked, or unlinked since
        std::int32_t n = tabp_->nBuckets;
        std::int32_t chain = static_cast<std::int32_t>(hash_of(isym) % static_cast<std::uint32_t>(n));
        if (in_chain(chain, l))
            return true;
        for (std::int32_t i = 0; i < n; i++)
            if (i != chain && in_chain(i, l))
                return true;
        return false;
    }
    bool in_chain(std::int32_t chain, const SymLink *link) const noexcept
    {
        for (const SymLink *l = tabp_->bucket[chain]; l != nullptr; l = l->next)
            if (l == link)
                return true;
        return false;
    }

    static std::uint32_t hash_of(const void *isym) noexcept
    {
        return static_cast<std::uint32_t>(Hash{}(static_cast<const T &>(*entry_of(isym))));
    }
    static int compare(const void *a, const void *b) noexcept
    {
        return Eq{}(static_cast<const T &>(*entry_of(a)), static_cast<const T &>(*entry_of(b))) ? 0 : 1;
    }
    template <class Less>
    static int sorted_compare(const void *a, const void *b) noexcept
    {
        return detail::compare_result<Less>(static_cast<const T &>(*entry_of(a)),
                                            static_cast<const T &>(*entry_of(b)));
    }
    // f(entry) as an E& (T or const T), kept from unwinding into the C
    // listing.
    template <class E, class Fn>
    static void visit_one(detail::CallState *st, Fn &f, void *isym) noexcept
    {
        auto call = [&f](E &e) noexcept(noexcept(f(e))) {
            f(e);
            return 0;
        };
        E &e = *entry_of(isym);
        detail::guarded_call(st, 0, call, e);
    }
    template <class E, class Fn>
    static int visit(void *isym, std::uintptr_t user) noexcept
    {
        auto *st = reinterpret_cast<detail::CallState *>(user);
        visit_one<E>(st, *static_cast<Fn *>(st->fn), isym);
        return 0;
    }
    // A sorted listing's visitor beside its comparison's state.
    template <class Fn>
    struct VisitSorted {
        detail::CallState *st;
        Fn *f;
    };
    template <class E, class Fn>
    static int visit_sorted(void *isym, std::uintptr_t user) noexcept
    {
        auto *vs = reinterpret_cast<VisitSorted<Fn> *>(user);
        visit_one<E>(vs->st, *vs->f, isym);
        return 0;
    }

    SymTab *tabp_; // null when hsMakeTab failed
};

} // namespace ZOLOCALE_HPP_CALLS

// ---------------------------------------------------------------------------
// Sorts
// ---------------------------------------------------------------------------

namespace detail {

// The element count of [first, last) as the C sorts take it.
template <class It>
std::int32_t sort_count(It first, It last) noexcept
{
    auto n = last - first;
    if (n < 0 || static_cast<std::uintmax_t>(n) > INT32_MAX)
        fail("zo::sort: the range is reversed or holds more than INT32_MAX elements");
    return static_cast<std::int32_t>(n);
}

// Whether r has data() and size(), as contiguous containers and views do.
template <class R, class = void>
struct has_data_size : std::false_type {};
template <class R>
struct has_data_size<R, std::void_t<decltype(std::data(std::declval<R &>())),
                                    decltype(std::size(std::declval<R &>()))>> : std::true_type {};

inline namespace ZOLOCALE_HPP_CALLS {

// The whole-range form of a sort: anything with data() and size(), such as
// std::vector, std::array, std::span or an array.  Any other range is
// refused with the reason, not left to overload resolution ("no match").
template <class Sort>
struct RangeSort {
    template <class R, class Less>
    void operator()(R &&r, Less less) const
    {
        static_assert(has_data_size<R>::value,
                      "zo::sort and zo::sort_slots hand the C sort the address of the first element: "
                      "a whole range to sort must be contiguous, with data() and size() (a std::vector, "
                      "std::array, std::string, std::span or an array); a std::deque, a std::list or a "
                      "std::set is none");
        if constexpr (has_data_size<R>::value) {
            auto *first = std::data(r);
            static_cast<const Sort &>(*this)(first, first + std::size(r), std::move(less));
        }
    }
};

// What both sorts need of a range: the C sorts get the first element's
// address, so it must be contiguous, and its elements modifiable.
template <class It, class Last>
constexpr bool check_sort_range() noexcept
{
    using Ref = decltype(*std::declval<It &>());
    static_assert(std::is_same_v<It, Last>,
                  "zo::sort and zo::sort_slots take both ends of a range as the same iterator type "
                  "(begin() with end(), cbegin() with cend())");
    static_assert(is_contiguous_iterator<It>::value,
                  "zo::sort and zo::sort_slots hand the C sort the address of the first element: "
                  "they need a contiguous range (a pointer, or an iterator of std::vector, "
                  "std::array, std::string, std::span); a std::deque, a std::list or a reverse "
                  "iterator is none");
    constexpr bool modifiable =
        std::is_lvalue_reference_v<Ref> && !std::is_const_v<std::remove_reference_t<Ref>>;
    static_assert(modifiable, "zo::sort and zo::sort_slots need modifiable elements");
    // A refused range stops here: the message above, and no other error
    // from the code that would sort it.
    return std::is_same_v<It, Last> && is_contiguous_iterator<It>::value && modifiable;
}

// zo::sort: a function object, so that argument-dependent lookup never
// makes a call ambiguous with std::sort (as std::ranges::sort).
struct SortFn : RangeSort<SortFn> {
    using RangeSort<SortFn>::operator();

    // Sort [first, last) in place with ssort by the predicate less (any
    // callable; rules 4 to 6).  The range is contiguous (see
    // is_contiguous_iterator) of trivially copyable elements, exchanged
    // byte by byte; at most INT32_MAX of them.  Not stable; the
    // comparisons are the C call's.
    template <class It, class Last, class Less>
    void operator()(It first, Last last, Less less) const
    {
        if constexpr (check_sort_range<It, Last>()) {
            using T = std::remove_reference_t<decltype(*first)>;
            static_assert(std::is_trivially_copyable_v<T>,
                          "ssort exchanges elements byte by byte: they must be trivially copyable");
            static_assert(sizeof(T) <= INT32_MAX, "an element's size is a 32-bit count");
            std::int32_t n = sort_count(first, last);
            if (n == 0)
                return;
            CallState st;
            st.fn = address_of(less);
            {
                StateGuard guard(st);
                ssort(address_of(*first), n, static_cast<std::int32_t>(sizeof(T)),
                      &callback_compare<T, Less>);
            }
            st.rethrow();
        }
    }
};

// zo::sort_slots, a function object for the same reason.
struct SortSlotsFn : RangeSort<SortSlotsFn> {
    using RangeSort<SortSlotsFn>::operator();

    // Sort a contiguous range of object pointers in place with assort, by
    // the predicate less (any callable, given the two pointers).  Only the
    // pointers move.  Not stable; the comparisons are the C call's.
    template <class It, class Last, class Less>
    void operator()(It first, Last last, Less less) const
    {
        if constexpr (check_sort_range<It, Last>()) {
            using P = std::remove_reference_t<decltype(*first)>;
            static_assert(std::is_pointer_v<P> && std::is_object_v<std::remove_pointer_t<P>>,
                          "assort sorts slots that hold object pointers");
            std::int32_t n = sort_count(first, last);
            if (n == 0)
                return;
            CallState st;
            st.fn = address_of(less);
            assort(address_of(*first), n, static_cast<std::int32_t>(sizeof(void *)), &slot_compare<P, Less>,
                   &st);
            st.rethrow();
        }
    }
};

} // namespace ZOLOCALE_HPP_CALLS
} // namespace detail

inline namespace ZOLOCALE_HPP_CALLS {
// The sorts over ssort and assort: see detail::SortFn and SortSlotsFn.
inline constexpr detail::SortFn sort{};
inline constexpr detail::SortSlotsFn sort_slots{};
} // namespace ZOLOCALE_HPP_CALLS

// ---------------------------------------------------------------------------
// The catalogue
// ---------------------------------------------------------------------------

// Longest catalogue directory and file path the C calls keep whole.
inline constexpr std::size_t max_directory = sizeof(LocaleState::dir) - 1;
inline constexpr std::size_t max_path = 255;

// Set the catalogue directory for later loads.  A directory longer than
// max_directory bytes is refused (std::errc::filename_too_long) rather than
// cut short; a null one gives errc::bad_argument.  Nothing changes then.
[[nodiscard]] inline std::error_code set_directory(const char *dir) noexcept
{
    if (dir != nullptr && std::strlen(dir) > max_directory)
        return std::make_error_code(std::errc::filename_too_long);
    return status_code(zo_setlocale_env(dir));
}
[[nodiscard]] inline std::error_code set_directory(const std::string &dir) noexcept
{
    return set_directory(dir.c_str());
}

// Load and install the catalogue <directory>/<catalog>.<locale>.  On any
// error the previous catalogue stays in force: errc::cannot_open,
// errc::out_of_memory, errc::bad_argument for a null catalog, and
// std::errc::filename_too_long when the path would be cut at max_path
// bytes (the C call would open a shorter name).  A null locale unloads.
// With errc::cannot_open, *cause (when cause is not null) gets why, in
// std::generic_category(): the errno of the failed open or read (ENOENT,
// EACCES, EISDIR, ...), or EINVAL for a locale holding '/', which is never
// opened; empty when the C library gave no errno.  *cause is cleared
// otherwise.
[[nodiscard]] inline std::error_code set_locale(const char *catalog, const char *locale,
                                                std::error_code *cause = nullptr) noexcept
{
    if (cause != nullptr)
        cause->clear();
    if (catalog != nullptr && locale != nullptr) {
        zo_getlocale(); // the directory is set up by the first call
        const void *end = std::memchr(gbZOLocale.dir, '\0', sizeof gbZOLocale.dir);
        std::size_t dir = end != nullptr ? static_cast<std::size_t>(static_cast<const char *>(end) - gbZOLocale.dir)
                                         : sizeof gbZOLocale.dir;
        std::size_t cat = std::strlen(catalog);
        std::size_t loc = std::strlen(locale);
        if (cat > max_path || loc > max_path || dir + 1 + cat + 1 + loc > max_path)
            return std::make_error_code(std::errc::filename_too_long);
    }
    errno = 0;
    std::int32_t status = zo_setlocale(catalog, locale);
    int err = errno;
    if (status == ZO_EOPEN && cause != nullptr) {
        if (std::strchr(locale, '/') != nullptr)
            *cause = std::make_error_code(std::errc::invalid_argument);
        else if (err != 0)
            *cause = std::error_code(err, std::generic_category());
    }
    return status_code(status);
}
[[nodiscard]] inline std::error_code set_locale(const std::string &catalog, const std::string &locale,
                                                std::error_code *cause = nullptr) noexcept
{
    return set_locale(catalog.c_str(), locale.c_str(), cause);
}

// Unload the current catalogue: lookups give their keys again.
inline void unload() noexcept { zo_setlocale(nullptr, nullptr); }

// The translation of key, or key itself (null stays null).  A printf
// format as key makes the result one the compiler checks (rule 7).
[[nodiscard]] ZO_FORMAT_ARG(1) inline const char *tr(const char *key) noexcept { return zo_getsymbol(key); }

// The translation of key, or key.c_str(): valid as long as the C call's
// pointer is, that is until the next load or unload, and, for a key
// without translation, as long as key.  A temporary key, const or not, is
// refused.
[[nodiscard]] inline const char *tr(const std::string &key) noexcept { return zo_getsymbol(key.c_str()); }
const char *tr(const std::string &&key) = delete;

// The current locale's name (at most 5 bytes; empty when none is loaded)
// and its number (0 when none).
[[nodiscard]] inline std::string_view locale() noexcept { return zo_getlocale(); }
[[nodiscard]] inline std::int32_t locale_id() noexcept { return zo_getlocale_id(); }

// The format to print key's arguments with: its translation when printf
// cannot misread key's arguments with it (zo::format::can_misread), else key
// itself.  key is a printf format, not null.
[[nodiscard]] ZO_FORMAT_ARG(1) inline const char *tr_format(const char *key) noexcept
{
    const char *text = zo_getsymbol(key);
    return text != key && !format::can_misread(key, text) ? text : key;
}

// vsnprintf with tr_format(key) as the format: the same result (the length
// of the whole text, or a negative value for an output error).
__attribute__((format(printf, 3, 0))) inline int tr_vsnprintf(char *buf, std::size_t size, const char *key,
                                                              std::va_list ap) noexcept
{
    return std::vsnprintf(buf, size, tr_format(key), ap);
}

// snprintf of key's translation when printf cannot misread key's arguments
// with it, else of key: the translated printf that a bad translation cannot
// crash.
__attribute__((format(printf, 3, 4))) inline int tr_snprintf(char *buf, std::size_t size, const char *key,
                                                             ...) noexcept
{
    std::va_list ap;
    va_start(ap, key);
    int n = tr_vsnprintf(buf, size, key, ap);
    va_end(ap);
    return n;
}

// The translation of key in context (zo_pgetsymbol), or key itself.
[[nodiscard]] ZO_FORMAT_ARG(2) inline const char *tr_ctx(const char *context, const char *key) noexcept
{
    return zo_pgetsymbol(context, key);
}

// The plural form of key for the count n that the catalogue's plural rule
// picks (zo_ngetsymbol); without a translation key when n is 1, else
// plural.  Both are printf formats the compiler checks, as for ngettext.
[[nodiscard]] ZO_FORMAT_ARG(1) ZO_FORMAT_ARG(2) inline const char *tr_n(const char *key, const char *plural,
                                                                        unsigned long n) noexcept
{
    return zo_ngetsymbol(key, plural, n);
}

// tr_n of key in context (zo_npgetsymbol).
[[nodiscard]] ZO_FORMAT_ARG(2) ZO_FORMAT_ARG(3) inline const char *tr_nctx(const char *context, const char *key,
                                                                           const char *plural,
                                                                           unsigned long n) noexcept
{
    return zo_npgetsymbol(context, key, plural, n);
}

namespace detail {

// Whether form can be printed with the arguments of plural: printf cannot
// misread them with it (it may leave the last of them out: "eine Datei").
[[nodiscard]] constexpr bool reads_plural_args(const char *plural, const char *form) noexcept
{
    return !format::can_misread(plural, form);
}

// The form that a plural look-up chose, when it can be printed with the
// arguments of plural; else the untranslated text for n, when that can
// be; else plural.  Every form is checked, the key too: the arguments
// passed are the plural's.
inline const char *checked_form(const char *key, const char *plural, unsigned long n,
                                const char *form) noexcept
{
    if (form == plural || reads_plural_args(plural, form))
        return form;
    return n == 1 && form != key && reads_plural_args(plural, key) ? key : plural;
}

#if defined(__clang__) && __has_attribute(diagnose_if)
#define ZO_DETAIL_KEY_FITS_PLURAL(key, plural)                                                       \
    __attribute__((diagnose_if(::zo::format::can_misread(plural, key),                               \
                               "zolocale: the key reads an argument that the plural does not pass, " \
                               "or one with another type: printf can misread it",                     \
                               "warning")))
#else
#define ZO_DETAIL_KEY_FITS_PLURAL(key, plural)
#endif

} // namespace detail

// tr_format of key in context.
[[nodiscard]] ZO_FORMAT_ARG(2) inline const char *tr_format_ctx(const char *context, const char *key) noexcept
{
    const char *text = zo_pgetsymbol(context, key);
    return text != key && !format::can_misread(key, text) ? text : key;
}

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgcc-compat" // diagnose_if: clang's, and used only there
#endif

// The format to print plural's arguments with for the count n: the form
// that tr_n picks when printf cannot misread plural's arguments with it (it
// may leave the last of them out), else the untranslated text for n (plural
// where key itself does not fit).  key and plural are printf formats, not
// null; key reads at most plural's first arguments, as "one file" or "%lu
// file" for "%lu files" (clang warns where it does not).
[[nodiscard]] ZO_FORMAT_ARG(1) ZO_FORMAT_ARG(2) inline const char *tr_format_n(const char *key,
                                                                               const char *plural,
                                                                               unsigned long n) noexcept
    ZO_DETAIL_KEY_FITS_PLURAL(key, plural)
{
    return detail::checked_form(key, plural, n, zo_ngetsymbol(key, plural, n));
}

// tr_format_n of key in context.
[[nodiscard]] ZO_FORMAT_ARG(2) ZO_FORMAT_ARG(3) inline const char *tr_format_nctx(const char *context,
                                                                                  const char *key,
                                                                                  const char *plural,
                                                                                  unsigned long n) noexcept
    ZO_DETAIL_KEY_FITS_PLURAL(key, plural)
{
    return detail::checked_form(key, plural, n, zo_npgetsymbol(context, key, plural, n));
}

// vsnprintf with tr_format_n(key, plural, n) as the format.
__attribute__((format(printf, 3, 0))) __attribute__((format(printf, 4, 0))) inline int
tr_vsnprintf_n(char *buf, std::size_t size, const char *key, const char *plural, unsigned long n,
               std::va_list ap) noexcept ZO_DETAIL_KEY_FITS_PLURAL(key, plural)
{
    return std::vsnprintf(buf, size, tr_format_n(key, plural, n), ap);
}

// snprintf of the plural form for n (tr_format_n): the translated printf
// with a count.  The compiler checks the arguments against plural, which
// carries every directive, and key as a format only: it may read fewer
// arguments ("one file").
__attribute__((format(printf, 3, 0))) __attribute__((format(printf, 4, 6))) inline int
tr_snprintf_n(char *buf, std::size_t size, const char *key, const char *plural, unsigned long n, ...) noexcept
    ZO_DETAIL_KEY_FITS_PLURAL(key, plural)
{
    std::va_list ap;
    va_start(ap, n);
    int r = tr_vsnprintf_n(buf, size, key, plural, n, ap);
    va_end(ap);
    return r;
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#undef ZO_DETAIL_KEY_FITS_PLURAL

namespace detail {

// Try to load catalog for one element of the environment's locale list:
// each name it expands to (zolocale/env.h: the modifier kept longest), in
// turn, until one loads.  An element holding '/' is never tried, nor is a
// name whose path would be cut short.  True when one loaded; else *last is
// the error of the last attempt, if any.
inline bool load_element(const char *catalog, std::string_view element, std::error_code *last,
                         std::error_code *cause) noexcept
{
    if (element.empty() || element.find('/') != std::string_view::npos)
        return false;
    if (element.size() > max_path) {
        *last = std::make_error_code(std::errc::filename_too_long);
        return false;
    }
    ZoEnvParts_ parts;
    zo_env_parts_(&parts, element.data(), element.size());
    char name[2 * max_path + 8];
    for (int m = zo_env_next_(&parts, ZO_ENV_ALL_); m >= 0; m = zo_env_next_(&parts, m - 1)) {
        zo_env_join_(&parts, m, name);
        *last = set_locale(catalog, name, cause);
        if (!*last)
            return true;
    }
    return false;
}

} // namespace detail

// Load catalog for the locale list the user asked for, as gettext chooses
// it (zolocale/env.h, zolocale_env(3)): the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty is the locale; "C", "POSIX" or none
// at all mean no catalogue (the current one is unloaded, and the result is
// empty).  Otherwise the list is LANGUAGE when it is set and not empty,
// else the locale; an element of the C locale's family (C, POSIX,
// C.UTF-8, ...) ends it, with no catalogue when no file came before.  The
// first file that an element expands to is loaded, and then the catalogue
// becomes a chain along the whole list (switch_locale_from_environment),
// each key taken from the first file that has it.
// A value holding '/' is skipped whole: no file name is built from it.
// When none loads, the result is the error of the last attempt
// (errc::cannot_open when no attempt could be made) and the previous
// catalogue stays in force; *cause (when not null) is then set_locale's
// cause of the last attempt.
[[nodiscard]] inline std::error_code set_locale_from_environment(const char *catalog,
                                                                 std::error_code *cause = nullptr) noexcept
{
    if (cause != nullptr)
        cause->clear();
    if (catalog == nullptr)
        return errc::bad_argument;
    std::size_t len = 0;
    int c_ends = 0;
    const char *value = zo_env_list_(&len, &c_ends);
    if (value == nullptr) {
        unload();
        return {};
    }
    std::error_code last = errc::cannot_open;
    std::string_view list(value, len);
    while (!list.empty()) {
        std::size_t colon = list.find(':');
        std::string_view entry = list.substr(0, colon);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        if (detail::load_element(catalog, entry, &last, cause))
            return status_code(ZO_STATUS_KIND(zo_switchlocale_from_environment()));
    }
    if (c_ends != 0) {
        unload();
        return {};
    }
    return last;
}

} // namespace zo

#include <zolocale/catalog.hpp> // zo::Catalog, zo::switch_locale, zo::collect

#endif // ZOLOCALE_HPP
