// A last-in-first-out stack and a first-in-first-out queue of items. The tree walks of
// foundation/Containers/AABinTre.h use them. Not thread-safe.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace orinthe {

namespace aalnklst_detail {
[[noreturn]] void StackEmpty();
[[noreturn]] void QueueEmpty();
}  // namespace aalnklst_detail

template <class T>
class TaaStack {
  public:
    void Push(T item) { FItems.push_back(std::move(item)); }
    // Raises std::runtime_error "TaaStack.Pop: stack is empty" when empty.
    T Pop() {
        if (FItems.empty()) aalnklst_detail::StackEmpty();
        T item = std::move(FItems.back());
        FItems.pop_back();
        return item;
    }
    bool IsEmpty() const { return FItems.empty(); }
    void Clear() { FItems.clear(); }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

  private:
    std::vector<T> FItems;
};

template <class T>
class TaaQueue {
  public:
    // At the tail.
    void Enqueue(T item) { FItems.push_back(std::move(item)); }
    // From the head; raises std::runtime_error "TaaQueue.Dequeue: queue is empty" when empty.
    T Dequeue() {
        if (FItems.empty()) aalnklst_detail::QueueEmpty();
        T item = std::move(FItems.front());
        FItems.pop_front();
        return item;
    }
    bool IsEmpty() const { return FItems.empty(); }
    void Clear() { FItems.clear(); }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

  private:
    std::deque<T> FItems;
};

}  // namespace orinthe
