// SPDX-License-Identifier: MIT
//
// zolocale/arena_resource.hpp: zo::ArenaResource, a
// std::pmr::memory_resource over a zo::Arena, so that the standard pmr
// containers take their memory from an arena.  A header of its own, so
// that a file that includes only zolocale.hpp pays nothing for
// <memory_resource>.
//
// Rules:
//  1. Pieces that an arena block holds come from the arena; deallocating
//     them does nothing, they return with the arena (released, rolled
//     back or trimmed).  A piece larger than a block holds (with its
//     alignment's padding) comes from the upstream resource instead, is
//     given back to it when deallocated, and every one still held goes
//     back when the resource is destroyed.
//  2. The pmr interface can only fail with std::bad_alloc: that is what an
//     arena or upstream out of memory throws, or, without exceptions,
//     where it calls std::abort() after a message (as the standard library
//     does).  An alignment that is not a power of two is a programming
//     error, reported and aborted as zolocale.hpp's other preconditions.
//  3. The resource is neither copied nor moved: a container keeps its
//     address, and two resources are equal only when they are the same
//     object.  It keeps the arena's address, which never moves either.
#ifndef ZOLOCALE_ARENA_RESOURCE_HPP
#define ZOLOCALE_ARENA_RESOURCE_HPP

#include <zolocale.hpp>

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <new>

namespace zo {
// With or without exceptions, the resource fails differently (rule 2):
// see ZOLOCALE_HPP_CALLS in zolocale.hpp.
inline namespace ZOLOCALE_HPP_CALLS {

// Its virtual functions are inline, so every unit that uses it has its
// vtable (clang's -Wweak-vtables says so, and is quiet here).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wweak-vtables"
#endif
class ArenaResource final : public std::pmr::memory_resource {
public:
    // A resource over arena, with upstream for the pieces no block holds.
    explicit ArenaResource(Arena &arena,
                           std::pmr::memory_resource *upstream = std::pmr::get_default_resource()) noexcept
        : arena_(&arena), upstream_(upstream)
    {
    }
    ~ArenaResource() override
    {
        while (large_ != nullptr) {
            Large *l = large_;
            large_ = l->next;
            upstream_->deallocate(l->base, l->total, l->align);
        }
    }
    ArenaResource(const ArenaResource &) = delete;
    ArenaResource &operator=(const ArenaResource &) = delete;

    Arena &arena() const noexcept { return *arena_; }
    std::pmr::memory_resource *upstream() const noexcept { return upstream_; }

    // Whether a piece of bytes at align comes from upstream (rule 1).
    static constexpr bool from_upstream(std::size_t bytes, std::size_t align) noexcept
    {
        if (align > Arena::max_alignment)
            return true;
        std::size_t pad = align > Arena::alignment ? align - Arena::alignment : 0;
        return bytes > Arena::max_piece - pad;
    }

private:
    // The record in front of a piece from upstream: the list of them, and
    // what deallocating the whole needs.
    struct Large {
        Large *next;
        Large *prev;
        void *base;        // what upstream gave
        std::size_t total; // its size
        std::size_t align; // its alignment
    };

    [[noreturn]] static void out_of_memory(const char *what)
    {
#if defined(__cpp_exceptions)
        (void)what;
        throw std::bad_alloc();
#else
        detail::fail(what);
#endif
    }

    void *do_allocate(std::size_t bytes, std::size_t align) override
    {
        if (align == 0 || (align & (align - 1)) != 0)
            detail::fail("zo::ArenaResource: the alignment is not a power of two");
        if (from_upstream(bytes, align))
            return allocate_large(bytes, align);
        // At least one byte: two live allocations never share an address.
        if (void *p = arena_->allocate(bytes == 0 ? 1 : bytes, align))
            return p;
        out_of_memory("zo::ArenaResource: the arena has no memory");
    }

    void *allocate_large(std::size_t bytes, std::size_t align)
    {
        std::size_t a = align > alignof(Large) ? align : alignof(Large);
        std::size_t head = (sizeof(Large) + a - 1) / a * a; // the piece stays aligned
        if (bytes > SIZE_MAX - head)
            out_of_memory("zo::ArenaResource: the piece's size has no representation");
        void *base = upstream_->allocate(head + bytes, a);
        char *piece = static_cast<char *>(base) + head;
        Large *l = ::new (piece - sizeof(Large)) Large{large_, nullptr, base, head + bytes, a};
        if (large_ != nullptr)
            large_->prev = l;
        large_ = l;
        return piece;
    }

    void do_deallocate(void *p, std::size_t bytes, std::size_t align) override
    {
        if (!from_upstream(bytes, align))
            return; // the arena's: it returns with the arena
        // The record made in front of the piece (allocate_large): aligned
        // for Large, as the piece is.
        Large *l = static_cast<Large *>(static_cast<void *>(static_cast<char *>(p) - sizeof(Large)));
        (l->prev != nullptr ? l->prev->next : large_) = l->next;
        if (l->next != nullptr)
            l->next->prev = l->prev;
        upstream_->deallocate(l->base, l->total, l->align);
    }

    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override
    {
        return this == &other;
    }

    Arena *arena_;
    std::pmr::memory_resource *upstream_;
    Large *large_ = nullptr; // the pieces from upstream still held, newest first
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

} // namespace ZOLOCALE_HPP_CALLS
} // namespace zo

#endif // ZOLOCALE_ARENA_RESOURCE_HPP
