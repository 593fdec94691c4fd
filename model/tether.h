// Single owners and watching references for objects that can vanish at any time.
//
// An anchor_ptr owns one object. Any number of tetherrefs watch it and read null by themselves once the
// owner has destroyed the object, so nobody has to fix references up by hand when a dog dies or a window
// closes. Owner and watchers share a small tether_block that is created only when the first watcher
// arrives and freed by whichever side lets go last.
//
// Single-threaded by design: the counters are plain integers.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

// GCC's use-after-free analysis cannot see that a block is only freed once both sides are done with it
// (the alive flag and the watcher count decide that at run time), and it counts copying a pointer value
// as a use. Its reports on this file are all of that kind.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

// The control block shared by the owner of a watched object and all of its watchers.
struct tether_block {
    std::int32_t watchers = 0;  // tetherrefs that currently hold this block
    std::int32_t alive = 1;     // 1 while the watched object exists, 0 once its owner destroyed it

    tether_block() noexcept { ++live_count(); }
    ~tether_block() { --live_count(); }
    tether_block(const tether_block&) = delete;
    tether_block& operator=(const tether_block&) = delete;

    // Number of blocks currently allocated in this process; lets tests see when a block is freed.
    static std::int64_t& live_count() noexcept {
        static std::int64_t count = 0;
        return count;
    }
};

template <class T>
class tetherref;

// The single owner of an object. Movable, not copyable. Holds the block word first, then the object.
template <class T>
class anchor_ptr {
public:
    anchor_ptr() noexcept = default;
    explicit anchor_ptr(T* object) noexcept : object_(object) {}

    anchor_ptr(const anchor_ptr&) = delete;
    anchor_ptr& operator=(const anchor_ptr&) = delete;

    anchor_ptr(anchor_ptr&& other) noexcept : block_(other.block_), object_(other.object_) {
        other.block_ = nullptr;
        other.object_ = nullptr;
    }

    // Takes over an owner of a derived type (the object's destructor must then be virtual).
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    anchor_ptr(anchor_ptr<U>&& other) noexcept : block_(other.block_), object_(other.object_) {
        other.block_ = nullptr;
        other.object_ = nullptr;
    }

    // The new object is taken over first, then the old one is destroyed, so code run by the old
    // object's destructor already sees this owner holding the new object.
    anchor_ptr& operator=(anchor_ptr&& other) noexcept {
        if (this != &other) {
            T* old_object = object_;
            tether_block* old_block = block_;
            object_ = other.object_;
            block_ = other.block_;
            other.object_ = nullptr;
            other.block_ = nullptr;
            destroy(old_object, old_block);
        }
        return *this;
    }

    ~anchor_ptr() {
        T* old_object = object_;
        tether_block* old_block = block_;
        object_ = nullptr;
        block_ = nullptr;
        destroy(old_object, old_block);
    }

    // Owns `object` from now on (no block yet) and destroys the previous object, if any.
    void reset(T* object = nullptr) noexcept {
        T* old_object = object_;
        tether_block* old_block = block_;
        object_ = object;
        block_ = nullptr;
        destroy(old_object, old_block);
    }

    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    // The shared block, or null when nobody has watched the object yet (meaningless when empty).
    tether_block* control_block() const noexcept { return object_ ? block_ : nullptr; }

private:
    template <class U>
    friend class anchor_ptr;
    template <class U>
    friend class tetherref;

    static void destroy(T* object, tether_block* block) noexcept {
        if (object == nullptr) return;
        if (block != nullptr) {
            if (block->watchers == 0)
                delete block;
            else
                block->alive = 0;  // the watchers free it when the last one lets go
        }
        delete object;
    }

    // Created lazily by the first watcher, hence mutable: watching does not change what is owned.
    mutable tether_block* block_ = nullptr;
    T* object_ = nullptr;
};

// A watching reference. Copyable. Holds the object word first, then the block.
template <class T>
class tetherref {
public:
    tetherref() noexcept = default;
    explicit tetherref(const anchor_ptr<T>& owner) { watch(owner); }

    tetherref(const tetherref& other) noexcept { take_copy(other.object_, other.block_); }

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    tetherref(const tetherref<U>& other) noexcept {
        take_copy(other.object_, other.block_);
    }

    // A move hands the live block over without touching the counters; a dead source ends up empty
    // on both sides, as a copy followed by a reset of the source would leave it.
    tetherref(tetherref&& other) noexcept {
        if (other.block_ != nullptr && other.block_->alive) {
            object_ = other.object_;
            block_ = other.block_;
            other.block_ = nullptr;
        } else {
            other.reset();
        }
    }

    tetherref& operator=(const tetherref& other) noexcept {
        if (this != &other) assign_copy(other.object_, other.block_);
        return *this;
    }

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    tetherref& operator=(const tetherref<U>& other) noexcept {
        assign_copy(other.object_, other.block_);
        return *this;
    }

    tetherref& operator=(tetherref&& other) noexcept {
        if (this != &other) {
            reset();
            if (other.block_ != nullptr && other.block_->alive) {
                object_ = other.object_;
                block_ = other.block_;
                other.block_ = nullptr;
            } else {
                other.reset();
            }
        }
        return *this;
    }

    ~tetherref() { reset(); }

    // Starts watching the object of `owner`, creating the owner's block if it has none yet.
    // Watching an empty owner leaves this reference empty.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    void watch(const anchor_ptr<U>& owner) {
        reset();
        object_ = owner.object_;
        if (object_ == nullptr) return;
        if (owner.block_ == nullptr) owner.block_ = new tether_block;
        ++owner.block_->watchers;
        block_ = owner.block_;
    }

    // The watched object, or null once it is gone. Reading a dead reference lets go of the block on
    // the spot, so every later read is a plain null test.
    T* get() const noexcept {
        if (block_ == nullptr) return nullptr;
        if (block_->alive) return object_;
        if (--block_->watchers == 0) delete block_;
        block_ = nullptr;
        return nullptr;
    }

    void reset() noexcept {
        if (block_ == nullptr) return;
        --block_->watchers;
        if (block_->watchers + block_->alive == 0) delete block_;
        block_ = nullptr;
    }

    T* operator->() const noexcept { return get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }

    // The block this reference holds, or null when it is empty (a dead block stays held until the
    // next get() or reset()).
    tether_block* control_block() const noexcept { return block_; }

    template <class U>
    bool operator==(const tetherref<U>& other) const noexcept {
        return get() == other.get();
    }
    bool operator==(const T* object) const noexcept { return get() == object; }
    bool operator==(std::nullptr_t) const noexcept { return get() == nullptr; }

private:
    template <class U>
    friend class tetherref;
    template <class D, class B>
    friend tetherref<D> tether_static_cast(const tetherref<B>& source) noexcept;

    void take_copy(T* object, tether_block* block) noexcept {
        if (block != nullptr && block->alive) {
            ++block->watchers;
            object_ = object;
            block_ = block;
        }
    }

    void assign_copy(T* object, tether_block* block) noexcept {
        // Count the new hold before letting go of the old one: both may be the same block.
        if (block != nullptr && block->alive) {
            ++block->watchers;
            reset();
            object_ = object;
            block_ = block;
        } else {
            reset();
        }
    }

    T* object_ = nullptr;
    mutable tether_block* block_ = nullptr;
};

// A reference of a derived type to the same object, for holders that know what they watch
// (for example a window list that holds every window as its base class).
template <class D, class B>
tetherref<D> tether_static_cast(const tetherref<B>& source) noexcept {
    tetherref<D> result;
    if (B* object = source.get()) result.take_copy(static_cast<D*>(object), source.block_);
    return result;
}

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
