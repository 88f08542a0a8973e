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
//     (error codes, scope guards, pieces, lookups) are [[nodiscard]].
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
//     its rules: one thread at a time, and a translation stays valid until
//     the next successful load or unload.
#ifndef ZOLOCALE_HPP
#define ZOLOCALE_HPP

#include <zolocale.h>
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
// category()).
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

} // namespace detail

// The "zolocale" error category.  Error codes compare by the category's
// address, so there must be one object of it in the process: the function
// and its object have default visibility even under -fvisibility=hidden,
// and the dynamic linker binds every shared object to the first copy
// loaded.  A program's own copy takes part only when the program exports
// its symbols (-rdynamic, CMake's ENABLE_EXPORTS), as programs that load
// plugins do.
__attribute__((visibility("default"))) inline const std::error_category &category() noexcept
{
    static const detail::Category instance;
    return instance;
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
        return reinterpret_cast<void *>((at + (align - 1)) & ~(std::uintptr_t(align) - 1));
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

// A typed symbol table of T entries in an arena, over the hs* calls.
// Hash gives a std::uint32_t for a const T&, Eq says whether two are
// equal; both are stateless types that do not throw (see rule 4).  A
// lookup passes the probe first.  Entries are not copied or moved once
// made: pointers to them stay valid as long as the arena holds them,
// erased ones included.  One thread at a time per table.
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

public:
    // Iterates over the entries equal to a probe, newest first.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T *;
        using reference = T &;

        iterator() noexcept = default;
        T &operator*() const noexcept { return *entry_of(isym_); }
        T *operator->() const noexcept { return entry_of(isym_); }
        iterator &operator++() noexcept
        {
            isym_ = hsNextSym(tabp_, isym_);
            return *this;
        }
        iterator operator++(int) noexcept
        {
            iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const iterator &a, const iterator &b) noexcept { return a.isym_ == b.isym_; }
        friend bool operator!=(const iterator &a, const iterator &b) noexcept { return a.isym_ != b.isym_; }

    private:
        friend class SymbolTable;
        iterator(SymTab *tabp, void *isym) noexcept : tabp_(tabp), isym_(isym) {}
        SymTab *tabp_ = nullptr;
        void *isym_ = nullptr; // the payload; null at the end
    };

    // The entries equal to one probe, for a range-for.
    struct range {
        iterator first;
        iterator begin() const noexcept { return first; }
        iterator end() const noexcept { return iterator(); }
    };

    // Iterates over every linked entry in table order (chain by chain, the
    // newest of each chain first), as for_each visits them.  Unlinking the
    // entry it stands on ends its use; unlinking others is fine.
    class table_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T *;
        using reference = T &;

        table_iterator() noexcept = default;
        T &operator*() const noexcept { return *entry_of(payload_of_link(link_)); }
        T *operator->() const noexcept { return entry_of(payload_of_link(link_)); }
        table_iterator &operator++() noexcept
        {
            link_ = link_->next;
            settle();
            return *this;
        }
        table_iterator operator++(int) noexcept
        {
            table_iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const table_iterator &a, const table_iterator &b) noexcept
        {
            return a.link_ == b.link_;
        }
        friend bool operator!=(const table_iterator &a, const table_iterator &b) noexcept
        {
            return a.link_ != b.link_;
        }

    private:
        friend class SymbolTable;
        explicit table_iterator(SymTab *tabp) noexcept : tabp_(tabp), link_(tabp->bucket[0]) { settle(); }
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

    // An empty table of `buckets` chains (127 when 0 or less) in arena.
    // Check it with operator bool: false when the arena had no memory, and
    // then no other member may be called.
    explicit SymbolTable(Arena &arena, std::int32_t buckets = 0) noexcept
        : tabp_(hsMakeTab(arena.handle(), buckets, &hash_of, &compare))
    {
    }

    explicit operator bool() const noexcept { return tabp_ != nullptr; }
    [[nodiscard]] SymTab *get() const noexcept { return tabp_; }

    // The number of entries now linked, and whether there is none.
    [[nodiscard]] std::size_t size() const noexcept { return static_cast<std::size_t>(tabp_->nSyms); }
    [[nodiscard]] bool empty() const noexcept { return tabp_->nSyms == 0; }

    // Every linked entry, in table order.
    [[nodiscard]] table_iterator begin() const noexcept { return table_iterator(tabp_); }
    [[nodiscard]] table_iterator end() const noexcept { return table_iterator(); }

    // A new entry made from args (an aggregate is brace-initialised),
    // linked in front of any equal one, which it hides; null when the arena
    // has no memory.
    template <class... Args>
    T *emplace(Args &&...args) noexcept(detail::nothrow_make<T, Args...>())
    {
        void *isym = hsNewSym(tabp_, static_cast<std::int32_t>(payload_size));
        if (isym == nullptr)
            return nullptr;
        void *at = isym;
        if constexpr (boxed) {
            std::uintptr_t p = reinterpret_cast<std::uintptr_t>(isym) + box_head;
            at = reinterpret_cast<void *>((p + (alignof(T) - 1)) & ~(std::uintptr_t(alignof(T)) - 1));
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
    [[nodiscard]] T *find(const K &probe) const noexcept(noexcept(Hash{}(probe)) &&
                                                         noexcept(Eq{}(probe, std::declval<const T &>())))
    {
        static_assert(std::is_invocable_v<const Hash &, const K &> &&
                          std::is_invocable_r_v<bool, const Eq &, const K &, const T &>,
                      "a probe needs Hash(probe) and Eq(probe, entry)");
        std::uint32_t chain = static_cast<std::uint32_t>(Hash{}(probe)) %
                              static_cast<std::uint32_t>(tabp_->nBuckets);
        for (SymLink *l = tabp_->bucket[chain]; l != nullptr; l = l->next) {
            T *e = entry_of(payload_of_link(l));
            if (Eq{}(probe, *e))
                return e;
        }
        return nullptr;
    }
    [[nodiscard]] T *find(const T &probe) const noexcept { return find<T>(probe); }

    // Whether an entry equal to probe is linked (probe as for find()).
    template <class K>
    [[nodiscard]] bool contains(const K &probe) const noexcept(noexcept(find(probe)))
    {
        return find(probe) != nullptr;
    }

    // Every entry equal to probe, newest first.
    [[nodiscard]] range find_all(const T &probe) const noexcept
    {
        T *first = find(probe);
        return range{iterator(tabp_, first == nullptr ? nullptr : payload_of(first))};
    }

    // Unlink an entry of this table; its memory stays in the arena.  False,
    // with nothing changed, for an entry that is not linked in this table
    // (erased before, of another table, or null).
    bool erase(T *entry) noexcept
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
    // newest of each chain first).  An exception from f ends the listing
    // and is thrown again after it (rule 6).
    template <class F>
    void for_each(F &&f) const
    {
        using Fn = std::remove_reference_t<F>;
        detail::CallState st;
        st.fn = const_cast<void *>(static_cast<const void *>(detail::address_of(f)));
        hsPtab(tabp_, &visit<Fn>, reinterpret_cast<std::uintptr_t>(&st), nullptr);
        st.rethrow();
    }

    // Call f(T&) for every entry in ascending order by the predicate less
    // (any callable), with the comparisons of the C sorted listing.  The
    // listing's out-of-memory code, with no call of f, or empty.  An
    // exception from less or f ends the listing (the listing frees its
    // scratch array) and is thrown again after it (rule 6).
    template <class Less, class F>
    [[nodiscard]] std::error_code for_each_sorted(Less less, F &&f) const
    {
        using Fn = std::remove_reference_t<F>;
        detail::CallState st;
        st.fn = detail::address_of(less);
        VisitSorted<Fn> vs{&st, detail::address_of(f)};
        std::int32_t status;
        {
            detail::StateGuard guard(st);
            status = hsPtab(tabp_, &visit_sorted<Fn>, reinterpret_cast<std::uintptr_t>(&vs),
                            &sorted_compare<Less>);
        }
        st.rethrow();
        return status_code(status);
    }

private:
    // The entry of a payload (null stays null), and the payload of an entry.
    static T *entry_of(const void *isym) noexcept
    {
        if constexpr (boxed)
            return isym == nullptr ? nullptr : static_cast<const Box *>(isym)->entry;
        else
            return static_cast<T *>(const_cast<void *>(isym));
    }
    static void *payload_of(T *entry) noexcept
    {
        if constexpr (boxed)
            return *reinterpret_cast<void *const *>(reinterpret_cast<char *>(entry) - sizeof(void *));
        else
            return entry;
    }
    // The payload behind a link: it follows the link in the same piece.
    static void *payload_of_link(SymLink *l) noexcept { return reinterpret_cast<char *>(l) + sizeof(SymLink); }

    // Whether entry is linked in this table: its link is in its chain.
    bool linked(T *entry) const noexcept
    {
        void *isym = payload_of(entry);
        std::uint32_t chain = hash_of(isym) % static_cast<std::uint32_t>(tabp_->nBuckets);
        for (SymLink *l = tabp_->bucket[chain]; l != nullptr; l = l->next)
            if (payload_of_link(l) == isym)
                return true;
        return false;
    }

    static std::uint32_t hash_of(const void *isym) noexcept
    {
        return static_cast<std::uint32_t>(Hash{}(*entry_of(isym)));
    }
    static int compare(const void *a, const void *b) noexcept
    {
        return Eq{}(*entry_of(a), *entry_of(b)) ? 0 : 1;
    }
    template <class Less>
    static int sorted_compare(const void *a, const void *b) noexcept
    {
        return detail::compare_result<Less>(*entry_of(a), *entry_of(b));
    }
    // f(entry), kept from unwinding into the C listing.
    template <class Fn>
    static void visit_one(detail::CallState *st, Fn &f, void *isym) noexcept
    {
        auto call = [&f](T &e) noexcept(noexcept(f(e))) {
            f(e);
            return 0;
        };
        detail::guarded_call(st, 0, call, *entry_of(isym));
    }
    template <class Fn>
    static int visit(void *isym, std::uintptr_t user) noexcept
    {
        auto *st = reinterpret_cast<detail::CallState *>(user);
        visit_one(st, *static_cast<Fn *>(st->fn), isym);
        return 0;
    }
    // A sorted listing's visitor beside its comparison's state.
    template <class Fn>
    struct VisitSorted {
        detail::CallState *st;
        Fn *f;
    };
    template <class Fn>
    static int visit_sorted(void *isym, std::uintptr_t user) noexcept
    {
        auto *vs = reinterpret_cast<VisitSorted<Fn> *>(user);
        visit_one(vs->st, *vs->f, isym);
        return 0;
    }

    SymTab *tabp_; // null when hsMakeTab failed
};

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

// The whole-range form of a sort: anything with data() and size(), such as
// std::vector, std::array, std::span or an array.
template <class Sort>
struct RangeSort {
    template <class R, class Less, std::enable_if_t<has_data_size<R>::value, int> = 0>
    void operator()(R &&r, Less less) const
    {
        auto *first = std::data(r);
        static_cast<const Sort &>(*this)(first, first + std::size(r), std::move(less));
    }
};

// What both sorts need of a range: the C sorts get the first element's
// address, so it must be contiguous, and its elements modifiable.
template <class It>
constexpr void check_sort_range() noexcept
{
    using Ref = decltype(*std::declval<It &>());
    static_assert(is_contiguous_iterator<It>::value,
                  "zo::sort and zo::sort_slots hand the C sort the address of the first element: "
                  "they need a contiguous range (a pointer, or an iterator of std::vector, "
                  "std::array, std::string, std::span); a std::deque, a std::list or a reverse "
                  "iterator is none");
    static_assert(std::is_lvalue_reference_v<Ref> && !std::is_const_v<std::remove_reference_t<Ref>>,
                  "zo::sort and zo::sort_slots need modifiable elements");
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
    template <class It, class Less>
    void operator()(It first, It last, Less less) const
    {
        check_sort_range<It>();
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
            ssort(address_of(*first), n, static_cast<std::int32_t>(sizeof(T)), &callback_compare<T, Less>);
        }
        st.rethrow();
    }
};

// zo::sort_slots, a function object for the same reason.
struct SortSlotsFn : RangeSort<SortSlotsFn> {
    using RangeSort<SortSlotsFn>::operator();

    // Sort a contiguous range of object pointers in place with assort, by
    // the predicate less (any callable, given the two pointers).  Only the
    // pointers move.  Not stable; the comparisons are the C call's.
    template <class It, class Less>
    void operator()(It first, It last, Less less) const
    {
        check_sort_range<It>();
        using P = std::remove_reference_t<decltype(*first)>;
        static_assert(std::is_pointer_v<P> && std::is_object_v<std::remove_pointer_t<P>>,
                      "assort sorts slots that hold object pointers");
        std::int32_t n = sort_count(first, last);
        if (n == 0)
            return;
        CallState st;
        st.fn = address_of(less);
        assort(address_of(*first), n, static_cast<std::int32_t>(sizeof(void *)), &slot_compare<P, Less>, &st);
        st.rethrow();
    }
};

} // namespace detail

// The sorts over ssort and assort: see detail::SortFn and SortSlotsFn.
inline constexpr detail::SortFn sort{};
inline constexpr detail::SortSlotsFn sort_slots{};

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

// The format to print key's arguments with: its translation when that reads
// the same arguments as key (zo::format::compatible), else key itself.  key
// is a printf format, not null.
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

// snprintf of key's translation when it is compatible with key, else of
// key: the translated printf that a bad translation cannot crash.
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
// that tr_n picks when it reads plural's arguments (or only the first of
// them) with plural's types, else the untranslated text for n.  key and
// plural are printf formats, not null; key reads at most plural's
// arguments, as "one file" or "%lu file" for "%lu files".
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

namespace detail {

// Whether a locale value is exactly the untranslated program's name.
inline bool is_c_locale(std::string_view v) noexcept { return v == "C" || v == "POSIX"; }

// Whether a locale value is a variant of it (C.UTF-8, POSIX@x): its
// language part, up to the first of "_.@", is C or POSIX.
inline bool names_c_locale(std::string_view v) noexcept
{
    return is_c_locale(v.substr(0, v.find_first_of("_.@")));
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
inline const char *locale_variable() noexcept
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *v = std::getenv(name);
        if (v != nullptr && *v != '\0')
            return v;
    }
    return nullptr;
}

// Try to load catalog for one locale value: as given, then without its
// @modifier, its .codeset and its _TERRITORY in turn (each a prefix of the
// value), until one loads.  A value holding '/' is never tried.  True when
// one loaded; else *last is the error of the last attempt, if any.
inline bool load_value(const char *catalog, std::string_view value, std::error_code *last,
                       std::error_code *cause) noexcept
{
    if (value.find('/') != std::string_view::npos)
        return false;
    std::size_t prev = 0;
    std::string_view cand = value;
    for (char cut : {'\0', '@', '.', '_'}) {
        if (cut != '\0')
            cand = cand.substr(0, cand.find(cut));
        if (cand.empty() || cand.size() == prev)
            continue; // nothing left, or the same name as before
        prev = cand.size();
        char name[max_path + 1];
        if (cand.size() > max_path) {
            *last = std::make_error_code(std::errc::filename_too_long);
            continue;
        }
        std::memcpy(name, cand.data(), cand.size());
        name[cand.size()] = '\0';
        *last = set_locale(catalog, name, cause);
        if (!*last)
            return true;
    }
    return false;
}

} // namespace detail

// Load catalog for the locale the user asked for, as gettext chooses it:
// the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty is
// the locale; "C", "POSIX" or none at all mean no catalogue (the current
// one is unloaded, and the result is empty).  Otherwise each entry of the
// colon-separated LANGUAGE list is tried in turn, then the locale itself,
// each as given and then without its @modifier, .codeset and _TERRITORY
// parts in that order (de_DE.UTF-8@euro, de_DE.UTF-8, de_DE, de), until
// one loads.  A LANGUAGE entry of the C locale's family (C, POSIX,
// C.UTF-8, ...) ends the search with no catalogue, and so does such a
// locale after the LANGUAGE list.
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
    const char *value = detail::locale_variable();
    if (value == nullptr || detail::is_c_locale(value)) {
        unload();
        return {};
    }
    std::error_code last = errc::cannot_open;
    const char *language = std::getenv("LANGUAGE");
    std::string_view list = language != nullptr ? language : "";
    while (!list.empty()) {
        std::size_t colon = list.find(':');
        std::string_view entry = list.substr(0, colon);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        if (detail::names_c_locale(entry)) {
            unload();
            return {};
        }
        if (detail::load_value(catalog, entry, &last, cause))
            return {};
    }
    if (detail::names_c_locale(value)) {
        unload();
        return {};
    }
    if (detail::load_value(catalog, value, &last, cause))
        return {};
    return last;
}

} // namespace zo

#endif // ZOLOCALE_HPP
