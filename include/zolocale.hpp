// SPDX-License-Identifier: MIT
//
// zolocale.hpp: the C++17 interface over the C calls of zolocale.h.
//
// Header-only and thin: every function here ends in one or a few calls of
// the shared library, which gains no code and no exported name from it.
//
// Rules of this layer:
//  1. Nothing here throws, so it builds with -fno-exceptions -fno-rtti.
//     Run-time failures come back as a null pointer, false or a
//     std::error_code (category zo::category(), named "zolocale", whose
//     messages say what each status of the library means).  The one
//     exception to the rule is ArenaResource: std::pmr::memory_resource
//     has no way to report failure but std::bad_alloc, so when the arena
//     has no memory it throws that where exceptions are enabled and calls
//     std::abort() where they are not (as the standard library does).
//  2. zo::Arena owns one arena handle.  It is move-only and releases its
//     arena in its destructor.  Tables and scopes keep the address of the
//     Arena object they were made on (the C table keeps the handle's
//     address): do not move an arena while one of them is still in use.
//  3. Only trivially destructible types live in an arena (make<T>,
//     SymbolTable<T>): the arena never runs a destructor, its memory is
//     released as a whole.
//  4. How the caller's function objects reach the C callbacks:
//     - SymbolTable's Hash and Eq are types, default-constructed afresh for
//       every call: hsMakeTab's callbacks take no context, so these must be
//       stateless (empty) classes.  A static assertion says so.
//     - The comparisons of zo::sort and SymbolTable::for_each_sorted may be
//       any callable.  The C callbacks of ssort and of the sorted listing
//       take no context either; a stateless comparison (an empty,
//       default-constructible class such as std::less<>) is made afresh in
//       the callback, any other one is reached through a per-thread
//       pointer that the call sets and restores, so that calls from
//       several threads and nested calls keep their own.
//     - zo::sort_slots hands its comparison to assort as the context.
//  5. Comparisons are "less than" predicates, as for std::sort: the C
//     sorts' result "> 0, the first belongs after the second" is
//     less(second, first).  Each C comparison is exactly one call of the
//     predicate, so the sorts make the same comparisons as the C calls.
//  6. The translated printf (tr_snprintf) formats with a translation only
//     when it reads exactly the key's arguments, each with the key's type
//     (zo::format::compatible of zolocale/format.hpp, the check of
//     `zocat compare`); otherwise it formats with the key, so a bad
//     translation cannot make it read arguments that were never passed.
//     The compiler checks the arguments against the key.
//  7. The catalogue calls share the process-wide state of the C calls and
//     its rules: one thread at a time, and a translation stays valid until
//     the next successful load or unload.
#ifndef ZOLOCALE_HPP
#define ZOLOCALE_HPP

#include <zolocale.h>
#include <zolocale/format.hpp>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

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
class Category final : public std::error_category {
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

// The "zolocale" error category, one object for the program.
inline const std::error_category &category() noexcept
{
    static const detail::Category instance;
    return instance;
}

// The error code of e, in the "zolocale" category.
inline std::error_code make_error_code(errc e) noexcept
{
    return {static_cast<int>(e), category()};
}

// The error code of a status returned by a C call; empty for 0.
inline std::error_code status_code(std::int32_t status) noexcept
{
    return status == 0 ? std::error_code() : std::error_code(status, category());
}

} // namespace zo

namespace std {
template <>
struct is_error_code_enum<zo::errc> : true_type {};
} // namespace std

namespace zo {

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

// A comparison made afresh in a callback: an empty, default-constructible
// class, such as std::less<> or a hand-written functor.
template <class F>
constexpr bool stateless = std::is_empty_v<F> && std::is_default_constructible_v<F>;

// The callable of the innermost context-free C callback of this thread.
inline thread_local void *callback_context = nullptr;

// Points callback_context at f for the lifetime of the guard and restores
// the pointer before, so that nested calls and other threads keep theirs.
class ContextGuard {
public:
    explicit ContextGuard(void *f) noexcept : saved_(callback_context) { callback_context = f; }
    ~ContextGuard() { callback_context = saved_; }
    ContextGuard(const ContextGuard &) = delete;
    ContextGuard &operator=(const ContextGuard &) = delete;

private:
    void *saved_;
};

// The C result of less for the elements x (lower index) and y: > 0 when
// y is less than x, that is, when x belongs after y.  One call of less.
template <class Less, class T>
int compare_result(const T &x, const T &y)
{
    if constexpr (stateless<Less>)
        return Less{}(y, x) ? 1 : 0;
    else
        return (*static_cast<Less *>(callback_context))(y, x) ? 1 : 0;
}

// A context-free C comparison of two elements through less.
template <class T, class Less>
int callback_compare(const void *a, const void *b)
{
    return compare_result<Less>(*static_cast<const T *>(a), *static_cast<const T *>(b));
}

// The guard a call of a context-free callback needs: none for a stateless
// comparison, which the callback makes afresh.
template <class Less>
struct CompareGuard {
    explicit CompareGuard(Less &) noexcept {}
};
template <class Less>
struct CompareStateful : ContextGuard {
    explicit CompareStateful(Less &less) noexcept : ContextGuard(std::addressof(less)) {}
};
template <class Less>
using compare_guard = std::conditional_t<stateless<Less>, CompareGuard<Less>, CompareStateful<Less>>;

// The element count of [first, last) as the C sorts take it.
template <class It>
std::int32_t sort_count(It first, It last) noexcept
{
    auto n = last - first;
    if (n < 0 || static_cast<std::uintmax_t>(n) > INT32_MAX)
        fail("zo::sort: the range is reversed or holds more than INT32_MAX elements");
    return static_cast<std::int32_t>(n);
}

} // namespace detail

// ---------------------------------------------------------------------------
// Arenas
// ---------------------------------------------------------------------------

// One arena: a handle variable of its own, empty at first, released (every
// block back to malloc) by the destructor.  Pieces never move and stay
// valid until the arena is released, rolled back past them or trimmed.
class Arena {
public:
    // Every piece starts at a multiple of this many bytes.
    static constexpr std::size_t alignment = HE_ROUNDING;

    class Scope;

    Arena() noexcept = default;
    ~Arena() { he_free(hp_); }
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    // The handle moves to this object; `other` is left empty.
    Arena(Arena &&other) noexcept : hp_(std::exchange(other.hp_, nullptr)) {}
    Arena &operator=(Arena &&other) noexcept
    {
        if (this != &other) {
            he_free(hp_);
            hp_ = std::exchange(other.hp_, nullptr);
        }
        return *this;
    }

    // n bytes aligned to `align` (a power of two), not zero-filled; null
    // when no memory can be had or n is more than a block holds.
    void *allocate(std::size_t n, std::size_t align = alignment) noexcept
    {
        std::size_t pad = align > alignment ? align - alignment : 0;
        if (n > static_cast<std::size_t>(INT32_MAX) - pad)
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
    T *make(Args &&...args) noexcept(detail::nothrow_make<T, Args...>())
    {
        static_assert(std::is_trivially_destructible_v<T>,
                      "an arena runs no destructor: its memory is released as a whole, "
                      "so only trivially destructible types may live in it");
        void *p = allocate(sizeof(T), alignof(T));
        return p == nullptr ? nullptr : detail::make_at<T>(p, std::forward<Args>(args)...);
    }

    // Make sure some block has n free bytes: empty, or the arena's
    // out-of-memory status (the arena then unchanged).  As the C call, a
    // request over a largest block's room adds such a block and succeeds.
    std::error_code prealloc(std::size_t n) noexcept
    {
        if (n > static_cast<std::size_t>(INT32_MAX))
            return errc::arena_out_of_memory;
        return status_code(he_prealloc(&hp_, static_cast<std::int32_t>(n)));
    }

    // Empty every block and keep it: every piece and every mark is spent.
    void trim() noexcept { he_trim(hp_); }

    // Bytes taken from malloc, headers and free space included.
    std::uint32_t total_size() const noexcept { return he_total_size(hp_); }

    // The largest free count of any block; 0 while the arena is empty.
    std::uint32_t max_free() const noexcept { return he_max_free(const_cast<HeBlock **>(&hp_)); }

    // The handle's address, for the C calls (he_alloc, hsMakeTab, ...).
    HeBlock **handle() noexcept { return &hp_; }

    // A guard that rolls the arena back to this moment when it ends.
    Scope scope() noexcept;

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
class Arena::Scope {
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

// A std::pmr::memory_resource over an arena: standard pmr containers take
// their memory from it.  Deallocation does nothing; the memory returns with
// the arena.  See rule 1 above for what a failed allocation does.
class ArenaResource final : public std::pmr::memory_resource {
public:
    explicit ArenaResource(Arena &arena) noexcept : arena_(&arena) {}
    Arena &arena() const noexcept { return *arena_; }

private:
    void *do_allocate(std::size_t bytes, std::size_t align) override
    {
        // At least one byte: two live allocations never share an address.
        if (void *p = arena_->allocate(bytes == 0 ? 1 : bytes, align))
            return p;
#if defined(__cpp_exceptions)
        throw std::bad_alloc();
#else
        detail::fail("zo::ArenaResource: the arena has no memory");
#endif
    }
    void do_deallocate(void *, std::size_t, std::size_t) noexcept override {}
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override
    {
        return this == &other;
    }

    Arena *arena_;
};

// ---------------------------------------------------------------------------
// Symbol tables
// ---------------------------------------------------------------------------

// A typed symbol table of T entries in an arena, over the hs* calls.
// Hash gives a std::uint32_t for a const T&, Eq says whether two are
// equal; both are stateless types (see rule 4).  A lookup passes the probe
// first.  Entries are not copied or moved once made: pointers to them stay
// valid as long as the arena holds them, erased ones included.  One thread
// at a time per table.
//
// The C table's payloads start at multiples of Arena::alignment (4 bytes
// on 32-bit targets).  A T that needs no more is the payload itself; a
// stricter-aligned T (a double on armhf, an alignas type) gets a payload
// that points at it, with the T placed aligned later in the same piece.
template <class T, class Hash, class Eq = std::equal_to<T>>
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

    // An empty table of `buckets` chains (127 when 0 or less) in arena.
    // Check it with operator bool: false when the arena had no memory, and
    // then no other member may be called.
    explicit SymbolTable(Arena &arena, std::int32_t buckets = 0) noexcept
        : tabp_(hsMakeTab(arena.handle(), buckets, &hash_of, &compare))
    {
    }

    explicit operator bool() const noexcept { return tabp_ != nullptr; }
    SymTab *get() const noexcept { return tabp_; }

    // The number of entries now linked.
    std::size_t size() const noexcept { return static_cast<std::size_t>(tabp_->nSyms); }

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

    // The newest entry equal to probe, or null.  probe may be any T.
    T *find(const T &probe) const noexcept { return entry_of(find_payload(probe)); }

    // Every entry equal to probe, newest first.
    range find_all(const T &probe) const noexcept { return range{iterator(tabp_, find_payload(probe))}; }

    // Unlink an entry of this table; its memory stays in the arena.
    void erase(T *entry) noexcept { hsDelSym(tabp_, payload_of(entry)); }

    // Call f(T&) for every entry in table order (chain by chain, the
    // newest of each chain first).
    template <class F>
    void for_each(F &&f) const
    {
        using Fn = std::remove_reference_t<F>;
        hsPtab(tabp_, &visit<Fn>, reinterpret_cast<std::uintptr_t>(std::addressof(f)), nullptr);
    }

    // Call f(T&) for every entry in ascending order by the predicate less
    // (any callable), with the comparisons of the C sorted listing.  The
    // listing's out-of-memory code, with no call of f, or empty.
    template <class Less, class F>
    std::error_code for_each_sorted(Less less, F &&f) const
    {
        using Fn = std::remove_reference_t<F>;
        detail::compare_guard<Less> guard(less);
        return status_code(hsPtab(tabp_, &visit<Fn>, reinterpret_cast<std::uintptr_t>(std::addressof(f)),
                                  &sorted_compare<Less>));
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
    // The payload the C lookup finds for probe, or null.
    void *find_payload(const T &probe) const noexcept
    {
        T *p = const_cast<T *>(std::addressof(probe));
        if constexpr (boxed) {
            Box box{p}; // a payload-shaped probe on the stack
            return hsFindSym(tabp_, &box);
        } else {
            return hsFindSym(tabp_, p);
        }
    }

    static std::uint32_t hash_of(const void *isym)
    {
        return static_cast<std::uint32_t>(Hash{}(*entry_of(isym)));
    }
    static int compare(const void *a, const void *b) { return Eq{}(*entry_of(a), *entry_of(b)) ? 0 : 1; }
    template <class Less>
    static int sorted_compare(const void *a, const void *b)
    {
        return detail::compare_result<Less>(*entry_of(a), *entry_of(b));
    }
    template <class Fn>
    static int visit(void *isym, std::uintptr_t user)
    {
        (*reinterpret_cast<Fn *>(user))(*entry_of(isym));
        return 0;
    }

    SymTab *tabp_; // null when hsMakeTab failed
};

// ---------------------------------------------------------------------------
// Sorts
// ---------------------------------------------------------------------------

// Sort [first, last) in place with ssort by the predicate less (any
// callable; rule 4).  The range is contiguous (an array, std::vector,
// std::array) of trivially copyable elements, exchanged byte by byte; at
// most INT32_MAX of them.  Not stable; the comparisons are the C call's.
template <class It, class Less>
void sort(It first, It last, Less less)
{
    using Ref = decltype(*first);
    using T = std::remove_reference_t<Ref>;
    static_assert(std::is_base_of_v<std::random_access_iterator_tag,
                                    typename std::iterator_traits<It>::iterator_category>,
                  "zo::sort needs a contiguous range");
    static_assert(std::is_lvalue_reference_v<Ref> && !std::is_const_v<T>,
                  "zo::sort needs modifiable elements");
    static_assert(std::is_trivially_copyable_v<T>,
                  "ssort exchanges elements byte by byte: they must be trivially copyable");
    static_assert(sizeof(T) <= INT32_MAX, "an element's size is a 32-bit count");
    std::int32_t n = detail::sort_count(first, last);
    if (n == 0)
        return;
    detail::compare_guard<Less> guard(less);
    ssort(std::addressof(*first), n, static_cast<std::int32_t>(sizeof(T)),
          &detail::callback_compare<T, Less>);
}

namespace detail {

// assort's slot comparison: the slots' values (pointers) given to less.
template <class P, class Less>
int slot_compare(const void *a, const void *b, void *ctx)
{
    return (*static_cast<Less *>(ctx))(*static_cast<const P *>(b), *static_cast<const P *>(a)) ? 1 : 0;
}

} // namespace detail

// Sort a contiguous range of object pointers in place with assort, by the
// predicate less (any callable, given the two pointers).  Only the pointers
// move.  Not stable; the comparisons are the C call's.
template <class It, class Less>
void sort_slots(It first, It last, Less less)
{
    using Ref = decltype(*first);
    using P = std::remove_reference_t<Ref>;
    static_assert(std::is_base_of_v<std::random_access_iterator_tag,
                                    typename std::iterator_traits<It>::iterator_category>,
                  "zo::sort_slots needs a contiguous range");
    static_assert(std::is_lvalue_reference_v<Ref> && !std::is_const_v<P>,
                  "zo::sort_slots needs modifiable elements");
    static_assert(std::is_pointer_v<P> && std::is_object_v<std::remove_pointer_t<P>>,
                  "assort sorts slots that hold object pointers");
    std::int32_t n = detail::sort_count(first, last);
    if (n == 0)
        return;
    assort(std::addressof(*first), n, static_cast<std::int32_t>(sizeof(void *)),
           &detail::slot_compare<P, Less>, std::addressof(less));
}

// ---------------------------------------------------------------------------
// The catalogue
// ---------------------------------------------------------------------------

// Longest catalogue directory and file path the C calls keep whole.
inline constexpr std::size_t max_directory = sizeof(LocaleState::dir) - 1;
inline constexpr std::size_t max_path = 255;

// Set the catalogue directory for later loads.  A directory longer than
// max_directory bytes is refused (std::errc::filename_too_long) rather than
// cut short; a null one gives errc::bad_argument.  Nothing changes then.
inline std::error_code set_directory(const char *dir) noexcept
{
    if (dir != nullptr && std::strlen(dir) > max_directory)
        return std::make_error_code(std::errc::filename_too_long);
    return status_code(zo_setlocale_env(dir));
}
inline std::error_code set_directory(const std::string &dir) noexcept { return set_directory(dir.c_str()); }

// Load and install the catalogue <directory>/<catalog>.<locale>.  On any
// error the previous catalogue stays in force: errc::cannot_open,
// errc::out_of_memory, errc::bad_argument for a null catalog, and
// std::errc::filename_too_long when the path would be cut at max_path
// bytes (the C call would open a shorter name).  A null locale unloads.
inline std::error_code set_locale(const char *catalog, const char *locale) noexcept
{
    if (catalog != nullptr && locale != nullptr) {
        zo_getlocale(); // the directory is set up by the first call
        const void *end = std::memchr(gbZOLocale.dir, '\0', sizeof gbZOLocale.dir);
        std::size_t dir = end != nullptr ? static_cast<const char *>(end) - gbZOLocale.dir
                                         : sizeof gbZOLocale.dir;
        std::size_t cat = std::strlen(catalog);
        std::size_t loc = std::strlen(locale);
        if (cat > max_path || loc > max_path || dir + 1 + cat + 1 + loc > max_path)
            return std::make_error_code(std::errc::filename_too_long);
    }
    return status_code(zo_setlocale(catalog, locale));
}
inline std::error_code set_locale(const std::string &catalog, const std::string &locale) noexcept
{
    return set_locale(catalog.c_str(), locale.c_str());
}

// Unload the current catalogue: lookups give their keys again.
inline void unload() noexcept { zo_setlocale(nullptr, nullptr); }

// The translation of key, or key itself (null stays null).
inline const char *tr(const char *key) noexcept { return zo_getsymbol(key); }

// The translation of key, or key.c_str(): valid as long as the C call's
// pointer is, that is until the next load or unload, and, for a key
// without translation, as long as key.  A temporary key is refused.
inline const char *tr(const std::string &key) noexcept { return zo_getsymbol(key.c_str()); }
const char *tr(std::string &&key) = delete;

// The current locale's name (at most 5 bytes; empty when none is loaded)
// and its number (0 when none).
inline std::string_view locale() noexcept { return zo_getlocale(); }
inline std::int32_t locale_id() noexcept { return zo_getlocale_id(); }

// The format to print key's arguments with: its translation when that reads
// the same arguments as key (zo::format::compatible), else key itself.  key
// is a printf format, not null.
inline const char *tr_format(const char *key) noexcept
{
    const char *text = zo_getsymbol(key);
    return text != key && format::compatible(key, text) ? text : key;
}

// vsnprintf with tr_format(key) as the format: the same result (the length
// of the whole text, or a negative value for an output error).
[[gnu::format(printf, 3, 0)]] inline int tr_vsnprintf(char *buf, std::size_t size, const char *key,
                                                      std::va_list ap) noexcept
{
    return std::vsnprintf(buf, size, tr_format(key), ap);
}

// snprintf of key's translation when it is compatible with key, else of
// key: the translated printf that a bad translation cannot crash.
[[gnu::format(printf, 3, 4)]] inline int tr_snprintf(char *buf, std::size_t size, const char *key,
                                                     ...) noexcept
{
    std::va_list ap;
    va_start(ap, key);
    int n = tr_vsnprintf(buf, size, key, ap);
    va_end(ap);
    return n;
}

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
inline bool load_value(const char *catalog, std::string_view value, std::error_code *last) noexcept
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
        *last = set_locale(catalog, name);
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
// catalogue stays in force.
inline std::error_code set_locale_from_environment(const char *catalog) noexcept
{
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
        if (detail::load_value(catalog, entry, &last))
            return {};
    }
    if (detail::names_c_locale(value)) {
        unload();
        return {};
    }
    if (detail::load_value(catalog, value, &last))
        return {};
    return last;
}

} // namespace zo

#endif // ZOLOCALE_HPP
