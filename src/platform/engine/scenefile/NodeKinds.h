#pragma once

#include "platform/engine/scenefile/SceneFile.h"

namespace engine::scenefile {

class Attributes;

// Makes the node that an element's tag stands for, set up from the attributes that are special to that kind. Its place,
// size and children are the builder's.
Node* makeNode(Attributes& attributes, const SceneFile::TextLookup& lookUpText);

} // namespace engine::scenefile
