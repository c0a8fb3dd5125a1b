#pragma once

#include "game/shell/CSingletonBase.h"

// Keeps the programs that draw a node in one colour.
class ShaderHelper : public CSingletonBase<ShaderHelper> {};
