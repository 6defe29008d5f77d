// A text dump of a node tree, one line per node indented by depth: type, tag,
// z, position, world rectangle, visibility, displayed opacity and the node's
// own description. Stable enough to serve as a golden file.
#pragma once

#include <string>

namespace eng {

class Node;

std::string dumpNodeTree(const Node* root);
// The node's class name without the engine's namespace.
std::string nodeTypeName(const Node* node);

}  // namespace eng
