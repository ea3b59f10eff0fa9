// Values appended one at a time into blocks that never move: a store for a
// format that keeps the whole scene until its end.  Internal to the
// library.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace scenelib {

// Blocks of 2^bits values: growing costs no copy and no more memory than
// one block beyond the data.
template <class T, unsigned bits>
class BlockStore {
public:
    static constexpr std::size_t block_size = std::size_t{1} << bits;

    std::size_t size() const { return size_; }
    // Room for count more, so that as many push_backs cannot fail; false
    // when memory is exhausted.
    bool reserve(std::size_t count) {
        const std::size_t needed = (size_ + count + block_size - 1) >> bits;
        try {
            while (blocks_.size() < needed) {
                std::unique_ptr<T[]> block(new T[block_size]);
                blocks_.push_back(std::move(block));
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    void push_back(const T& value) {
        blocks_[size_ >> bits][size_ & (block_size - 1)] = value;
        ++size_;
    }
    const T& operator[](std::size_t k) const { return blocks_[k >> bits][k & (block_size - 1)]; }
    // Value k, also one in the room reserved beyond size(), which a writer
    // may fill (from several threads, each its own values) before taking
    // it in with grow_to.
    T& operator[](std::size_t k) { return blocks_[k >> bits][k & (block_size - 1)]; }
    // Takes in the values below count, within the room reserved.
    void grow_to(std::size_t count) { size_ = count; }
    // Drops the values from count on; their room stays for the next ones.
    void shrink_to(std::size_t count) { size_ = count; }
    std::size_t bytes() const { return size_ * sizeof(T); }

    // f(data, count) for each block's part in turn.
    template <class F>
    void for_each_block(F f) const {
        for (std::size_t first = 0; first < size_; first += block_size) {
            const std::size_t count = size_ - first < block_size ? size_ - first : block_size;
            f(blocks_[first >> bits].get(), count);
        }
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace scenelib
