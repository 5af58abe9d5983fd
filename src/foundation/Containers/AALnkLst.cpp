/*
 * Raises the errors for taking an item from an empty stack or queue.
 */
#include "foundation/Containers/AALnkLst.h"

#include <stdexcept>

namespace orinthe::aalnklst_detail {

void StackEmpty() {
    throw std::runtime_error("TaaStack.Pop: stack is empty");
}

void QueueEmpty() {
    throw std::runtime_error("TaaQueue.Dequeue: queue is empty");
}

}  // namespace orinthe::aalnklst_detail
