// A list of strings that keeps its first few elements inside itself.
//
// Script commands and conditions carry one to three short arguments; as a std::vector each
// list was one allocation and one free, a fifth of the time of reading a level script. The
// interface is the part of std::vector the game uses, with contiguous storage, so a list
// converts to std::span<const std::string> and compares with a std::vector.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace VantorLib::Order {

// Holds strings in a raw buffer of N slots inside the object until more are needed, then in one
// heap block. All access goes through items, which points at whichever storage is in use, so
// readers need not know which it is. Appending and reserving go through Grow, which moves the
// strings to a larger block; assignment clears and refills. The first count slots hold live
// strings and the rest, up to cap, are raw memory. Destroying strings and freeing the block are
// separate steps, and the strings must go first.
template <std::size_t N>
class InlineStrings {
    static_assert(N > 0);

public:
    using value_type = std::string;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = std::string&;
    using const_reference = const std::string&;
    using pointer = std::string*;
    using const_pointer = const std::string*;
    using iterator = std::string*;
    using const_iterator = const std::string*;

    InlineStrings() noexcept = default;
    InlineStrings(std::initializer_list<std::string> list) { assign(list.begin(), list.end()); }
    template <std::input_iterator It>
    InlineStrings(It first, It last) {
        assign(first, last);
    }
    InlineStrings(const std::vector<std::string>& list) { assign(list.begin(), list.end()); }
    InlineStrings(const InlineStrings& other) { assign(other.begin(), other.end()); }
    // Being noexcept lets std::vector move such lists instead of copying them when it reallocates.
    InlineStrings(InlineStrings&& other) noexcept { TakeFrom(other); }
    ~InlineStrings() {
        clear();
        Release();
    }

    InlineStrings& operator=(const InlineStrings& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    InlineStrings& operator=(InlineStrings&& other) noexcept {
        // Without this test a self-move would destroy the elements before taking them.
        if (this != &other) {
            clear();
            Release();
            TakeFrom(other);
        }
        return *this;
    }
    InlineStrings& operator=(std::initializer_list<std::string> list) {
        assign(list.begin(), list.end());
        return *this;
    }
    InlineStrings& operator=(const std::vector<std::string>& list) {
        assign(list.begin(), list.end());
        return *this;
    }

    template <std::input_iterator It>
    void assign(It first, It last) {
        // The old strings die before the range is read, so the range must not point into this
        // list. The capacity stays for reuse.
        clear();
        // Measuring a single-pass range would consume it, so such a range grows by doubling
        // instead.
        if constexpr (std::forward_iterator<It>)
            reserve(static_cast<size_type>(std::distance(first, last)));
        for (; first != last; ++first)
            emplace_back(*first);
    }

    size_type size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    size_type capacity() const noexcept { return cap; }
    // True while the elements live inside the list itself.
    bool is_inline() const noexcept { return items == Local(); }

    std::string* data() noexcept { return items; }
    const std::string* data() const noexcept { return items; }
    iterator begin() noexcept { return items; }
    iterator end() noexcept { return items + count; }
    const_iterator begin() const noexcept { return items; }
    const_iterator end() const noexcept { return items + count; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    // Unchecked, like front and back, which need a non-empty list; only at() throws.
    std::string& operator[](size_type i) noexcept { return items[i]; }
    const std::string& operator[](size_type i) const noexcept { return items[i]; }
    std::string& at(size_type i) { return items[Checked(i)]; }
    const std::string& at(size_type i) const { return items[Checked(i)]; }
    std::string& front() noexcept { return items[0]; }
    const std::string& front() const noexcept { return items[0]; }
    std::string& back() noexcept { return items[count - 1]; }
    const std::string& back() const noexcept { return items[count - 1]; }

    template <class... A>
    std::string& emplace_back(A&&... args) {
        if (count == cap) {
            // Made before growing: the arguments may name one of the strings that move.
            std::string made(std::forward<A>(args)...);
            // With N = 2, the third string takes the capacity from 2 to 4 and the fifth from 4 to
            // 8.
            Grow(cap * 2);
            return *::new (static_cast<void*>(items + count++)) std::string(std::move(made));
        }
        std::string* slot =
            ::new (static_cast<void*>(items + count)) std::string(std::forward<A>(args)...);
        // Counted only once built, so a constructor that throws leaves the list as it was.
        ++count;
        return *slot;
    }
    void push_back(const std::string& s) { emplace_back(s); }
    void push_back(std::string&& s) { emplace_back(std::move(s)); }
    // The list must not be empty: count is unsigned and would wrap round.
    void pop_back() noexcept { std::destroy_at(items + --count); }

    void reserve(size_type n) {
        if (n > cap) Grow(n);
    }
    void resize(size_type n) {
        while (count > n)
            pop_back();
        // Grows at most once, to exactly n, so the appends below find room. When shrinking it does
        // nothing and the capacity stays.
        reserve(n);
        while (count < n)
            emplace_back();
    }
    void clear() noexcept {
        std::destroy(items, items + count);
        count = 0;
    }

    // The view holds only until the list grows, changes its elements' number or is destroyed.
    operator std::span<const std::string>() const noexcept { return {items, count}; }

    friend bool operator==(const InlineStrings& a, const InlineStrings& b) {
        // Lengths are compared too; capacity and place of storage play no part.
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const InlineStrings& a, const std::vector<std::string>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::string* Local() noexcept { return std::launder(reinterpret_cast<std::string*>(local)); }
    const std::string* Local() const noexcept {
        return std::launder(reinterpret_cast<const std::string*>(local));
    }

    size_type Checked(size_type i) const {
        if (i >= count) throw std::out_of_range("InlineStrings::at");
        return i;
    }

    // Moves the elements to storage for n; n is above the capacity.
    void Grow(size_type n) {
        std::allocator<std::string> alloc;
        // Allocated before anything is touched, so a failure here leaves the list intact.
        std::string* fresh = alloc.allocate(n);
        std::uninitialized_move(items, items + count, fresh);
        // Moved-from strings are still objects and need destroying.
        std::destroy(items, items + count);
        // Must run before items and cap are overwritten, since it frees the old block by them.
        Release();
        items = fresh;
        cap = n;
    }
    // Frees the block without destroying strings or changing count; callers see to both.
    void Release() noexcept {
        if (!is_inline()) std::allocator<std::string>{}.deallocate(items, cap);
        items = Local();
        cap = N;
    }
    // Takes other's elements; this list is empty and inline.
    void TakeFrom(InlineStrings& other) noexcept {
        // Inline strings live inside other, so they are moved one by one and pointers to them do
        // not carry over. They fit, as an inline list holds at most N.
        if (other.is_inline()) {
            std::uninitialized_move(other.items, other.items + other.count, items);
            count = other.count;
            other.clear();
        } else {
            items = other.items;
            cap = other.cap;
            count = other.count;
            // Pointing other back at its own buffer leaves the block with one owner, so it is
            // freed once.
            other.items = other.Local();
            other.cap = N;
            other.count = 0;
        }
    }

    // Raw bytes, so unused slots cost no string construction.
    alignas(std::string) unsigned char local[N * sizeof(std::string)];
    // These initialisers make every constructor start empty and inline, as assign and TakeFrom
    // require.
    std::string* items = Local();
    size_type count = 0;
    size_type cap = N;
};

}  // namespace VantorLib::Order
