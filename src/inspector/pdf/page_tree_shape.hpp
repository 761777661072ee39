// A look at the shape of the page tree before the object model lists the
// pages. The object model walks the tree by recursion, once per path to each
// node: a tree nested thousands of levels deep overflows the stack, and
// nodes shared between branches multiply the pages at every level.
#pragma once

#include <cstddef>
#include <expected>
#include <string>

class QPDF;

namespace veltrine::inspector {

// Page-tree nodes nested below the root at most.
inline constexpr std::size_t page_tree_depth_limit = 256;

// Fails, with a text for the user, when the tree is nested deeper than the
// limit or lists more pages (counted once per path) than its nodes have
// entries in "Kids", which no tree without shared nodes does. Loops and
// damaged nodes pass: the object model reports or repairs them.
std::expected<void, std::string> check_page_tree_shape(QPDF& qpdf);

} // namespace veltrine::inspector
