#pragma once

#include <array>
#include <initializer_list>
#include <string>

// The description of a skill, runestone or boss names its values by tags: "[1:I]" is the first as a whole number, IT
// as seconds, IP as a percentage, and F and FP are the number and the percentage with two decimals.

// Replaces the tags by coloured values, in the markup of UiTextMultiColor. Each value fills tags of one kind only.
std::string fillValueTags(std::string text, std::initializer_list<float> values);

// The lines of a description, which has one or two. More log an assertion line and are dropped.
std::array<std::string, 2> splitDescription(const std::string& text);
