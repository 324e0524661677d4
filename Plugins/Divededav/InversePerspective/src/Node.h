// The scene node of the perspective study filters, and the two port types that carry nodes.
#pragma once

#include "DiveDedav/PortTypeNames.h"
#include "DiveDedav/SimplePortT.h"
#include "GLRenderDevice/FilterKit/MeshGroupObject.h"

#include <vector>

// One named group of a mesh, ready to draw: the fields of MeshGroupObject, whose material index
// buffer holds the indices as signed 32-bit integers. Both buffer names are non-zero once the node
// is filled, also when it has no triangles (its box is then empty). The filter that makes nodes
// owns them and their buffers; lists of nodes carry plain pointers, which no consumer keeps beyond
// its own run.
class Node : public Ulvo::OpenGL::MeshGroupObject
{
};

namespace Ulvo
{
namespace DiveDedav
{
// "NodePort" and "NodeListPort" connect only among themselves: their transported types differ.
ULVO_PORT_TYPE_NAMES(Node*, "NodePort", "Node*")
ULVO_PORT_TYPE_NAMES(std::vector<Node*>, "NodeListPort", "std::vector<Node*>")
} // namespace DiveDedav
} // namespace Ulvo

using NodePort = Ulvo::DiveDedav::SimplePortT<Node*>;
using NodeListPort = Ulvo::DiveDedav::SimplePortT<std::vector<Node*>>;
