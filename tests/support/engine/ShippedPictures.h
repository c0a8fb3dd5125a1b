#pragma once

#include <string>
#include <vector>

// The names of the battle's pictures, as the index of the built atlases lists them.
std::vector<std::string> battlePictures();
