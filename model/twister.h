// The model's random engine: the 32-bit Mersenne Twister, number for number the sequence of
// std::mt19937 from the same seed.
//
// A run draws two numbers per encounter, and with the library's engine those draws were a large
// part of an encounter's time: it keeps its words in 64-bit integers, builds each block in place and
// tempers every number as it is drawn. This one keeps 32-bit words and builds each new block of 624
// into a second buffer, in loops without a dependence from one word to the next, so the compiler
// can do several words at once; it tempers the whole block there too, so that a draw is a single
// load and the encounter that waits for the number gets it sooner. Keeping the previous block also
// lets the engine hand its exact position over to a std::mt19937 (the conversion below), for code
// that wants to draw the model's next numbers itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace Packlead {

class Twister {
public:
    using result_type = std::uint32_t;

    static constexpr std::size_t state_size = 624;
    static constexpr std::uint32_t default_seed = 5489u;

    Twister() noexcept { seed(default_seed); }
    explicit Twister(std::uint32_t value) noexcept { seed(value); }

    // The initialisation of std::mt19937::seed(value).
    void seed(std::uint32_t value = default_seed) noexcept {
        std::uint32_t* words = blocks_[0];
        words[0] = value;
        for (std::size_t i = 1; i < state_size; ++i)
            words[i] = 1812433253u * (words[i - 1] ^ (words[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
        current_ = 0;
        position_ = state_size;
        fresh_ = true;
    }

    static constexpr result_type min() noexcept { return 0; }
    static constexpr result_type max() noexcept { return 0xffffffffu; }

    result_type operator()() noexcept {
        if (position_ >= state_size) [[unlikely]]
            next_block();
        return outputs_[position_++];
    }

    void discard(unsigned long long count) noexcept {
        for (; count > 0; --count)
            (*this)();
    }

    // A std::mt19937 at the same position: it draws the numbers this engine would draw next.
    operator std::mt19937() const {
        if (fresh_) {
            BlockSequence words{blocks_[current_]};
            return std::mt19937(words);
        }
        BlockSequence words{blocks_[1 - current_]};
        std::mt19937 engine(words);
        engine.discard(position_);
        return engine;
    }

private:
    static constexpr std::size_t shift_size = 397;

    // A seed sequence that hands out one block. A std::mt19937 seeded from a seed sequence takes
    // its 624 words as the last words it generated, so it continues with the block after them.
    struct BlockSequence {
        using result_type = std::uint32_t;
        const std::uint32_t* words;
        std::size_t size() const noexcept { return state_size; }
        template <class OutputIt>
        void param(OutputIt) const {}
        template <class RandomIt>
        void generate(RandomIt first, RandomIt last) const {
            for (std::size_t i = 0; first != last; ++first, ++i)
                *first = words[i % state_size];
        }
    };

    static std::uint32_t twist(std::uint32_t word, std::uint32_t next, std::uint32_t far) noexcept {
        const std::uint32_t y = (word & 0x80000000u) | (next & 0x7fffffffu);
        return far ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
    }

    // Builds the block after the current one into the other buffer, and its tempered outputs.
    [[gnu::noinline]] void next_block() noexcept {
        const std::uint32_t* old = blocks_[current_];
        std::uint32_t* out = blocks_[1 - current_];
        constexpr std::size_t n = state_size;
        constexpr std::size_t m = shift_size;
        for (std::size_t k = 0; k < n - m; ++k)
            out[k] = twist(old[k], old[k + 1], old[k + m]);
        for (std::size_t k = n - m; k < n - 1; ++k)
            out[k] = twist(old[k], old[k + 1], out[k + m - n]);
        out[n - 1] = twist(old[n - 1], out[0], out[m - 1]);
        for (std::size_t k = 0; k < n; ++k) {
            std::uint32_t z = out[k];
            z ^= z >> 11;
            z ^= (z << 7) & 0x9d2c5680u;
            z ^= (z << 15) & 0xefc60000u;
            z ^= z >> 18;
            outputs_[k] = z;
        }
        current_ = 1 - current_;
        position_ = 0;
        fresh_ = false;
    }

    std::uint32_t blocks_[2][state_size]{};  // the words of the current block and of the one before
    std::uint32_t outputs_[state_size]{};    // the current block's words, tempered
    std::size_t current_ = 0;                // the buffer that holds the current block
    std::size_t position_ = 0;               // the next word of that block to draw
    bool fresh_ = true;                      // no block built since seeding: the other buffer holds nothing
};

}  // namespace Packlead
