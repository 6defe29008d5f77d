/*
 * Writes a node tree as text by depth-first recursion, appending to one string: a node's line
 * comes first, then those of its children in drawing order. The rectangle is the content area
 * taken through all the ancestors' transforms, whereas pos stays in the parent's space.
 */
#include "engine/core/NodeDump.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/core/Node.h"

namespace eng {

namespace {

void dumpNode(const Node* node, int depth, std::string& out) {
    const Rect world = node->getNodeToWorldTransform().applyRect(Rect(Vec2(), node->getContentSize()));
    char line[384];
    // Depth 3 indents by six spaces. A line over 383 characters is cut, so the description is
    // appended outside the buffer.
    std::snprintf(line, sizeof line, "%*s%s tag=%d z=%d pos=(%g,%g) rect=(%g,%g %gx%g) %s opacity=%u",
                  depth * 2, "", nodeTypeName(node).c_str(), node->getTag(), node->getLocalZOrder(),
                  double(node->getPositionX()), double(node->getPositionY()), double(world.origin.x),
                  double(world.origin.y), double(world.size.width), double(world.size.height),
                  node->isVisible() ? "visible" : "hidden", unsigned(node->getDisplayedOpacity()));
    out += line;
    const std::string extra = node->describe();
    if (!extra.empty()) {
        out += ' ';
        out += extra;
    }
    out += '\n';
    for (const Node* child : node->getChildren()) {
        dumpNode(child, depth + 1, out);
    }
}

}  // namespace

std::string nodeTypeName(const Node* node) {
    if (!node) {
        return "null";
    }
    const char* raw = typeid(*node).name();
    int status = 0;
    // The demangler allocates its result, hence the free below; on failure the raw name is used.
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : raw;
    std::free(demangled);
    if (name.rfind("eng::", 0) == 0) {
        name.erase(0, 5);
    }
    return name;
}

std::string dumpNodeTree(const Node* root) {
    std::string out;
    if (root) {
        dumpNode(root, 0, out);
    }
    return out;
}

}  // namespace eng
