/*
 * Raises the errors of the tree templates, with the message text kept out of the header.
 */
#include "foundation/Containers/AABinTre.h"

#include <stdexcept>
#include <string>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe::aabintre_detail {

void CannotInsertHere() {
    throw std::runtime_error("TaaBinaryTree.InsertAt: cannot insert here");
}

void BadChildIndex(int childIndex) {
    throw EInternalException("AABinTre: child index " + std::to_string(childIndex) +
                             " is neither 0 nor 1");
}

void DeleteNil() {
    throw std::runtime_error("TaaBinaryTree.Delete: node is nil");
}

// The search tree avoids this error by first swapping a two-child node's item into a node with at
// most one child.
void CannotDelete() {
    throw std::runtime_error("TaaBinaryTree.Delete: cannot delete this node");
}

void ItemNotFound() {
    throw std::runtime_error("TaaBinarySearchTree.Delete: item not found");
}

// Raised from the search tree's constructor, so no tree exists without a compare function.
void NoCompare() {
    throw EInternalException("AABinTre: a search tree needs a compare function");
}

}  // namespace orinthe::aabintre_detail
