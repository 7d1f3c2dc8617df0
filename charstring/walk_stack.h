// The explicit stack of a walk over subroutine calls. A chain of calls may be as long as the
// Subrs array (32,767 subroutines), so no walk recurses as deep as its input: each keeps the
// subroutines on its current path here, in room of its own for the usual few and on the heap
// beyond them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace wxr {

template <class Frame, std::size_t N>
class WalkStack {
    static_assert(std::is_trivially_copyable_v<Frame>);

public:
    WalkStack() = default;
    WalkStack(const WalkStack&) = delete;
    WalkStack& operator=(const WalkStack&) = delete;

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    // The newest frame; a push may move the frames, so a reference to one is taken anew after it.
    Frame& top() { return data_[size_ - 1]; }
    void push(const Frame& f) {
        if (size_ == capacity_) [[unlikely]] grow();
        data_[size_++] = f;
    }
    void pop() { --size_; }
    void clear() { size_ = 0; }

private:
    [[gnu::noinline]] void grow() {
        std::vector<Frame> bigger(2 * capacity_);
        std::copy(data_, data_ + size_, bigger.begin());
        heap_.swap(bigger);
        data_ = heap_.data();
        capacity_ = heap_.size();
    }

    Frame inline_[N];   // written before it is read: left unset
    std::vector<Frame> heap_;
    Frame* data_ = inline_;
    std::size_t size_ = 0;
    std::size_t capacity_ = N;
};

}  // namespace wxr
