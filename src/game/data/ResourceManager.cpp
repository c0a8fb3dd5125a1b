/*
 * Answers lookups of constants and UI texts by name from the installed tables. The two find
 * helpers treat a table that is not loaded yet like a missing entry, and the accessors turn that
 * into an assertion line and a fallback. The numeric getters convert the text that the string
 * getters return, so they inherit both.
 */
#include "game/data/ResourceManager.h"

#include "game/data/DataConstantList.h"
#include "game/data/DataUiStringList.h"
#include "platform/engine/base/Diagnostics.h"

namespace {

const DataConstant* findConstant(const Util::String& name)
{
    const auto& constants = ResourceManager::getInstance()->m_constantList;
    return constants ? constants->List[name].get() : nullptr;
}

const DataUiString* findUiString(const std::string& key)
{
    const auto& texts = ResourceManager::getInstance()->m_uiStringList;
    return texts ? texts->List[key].get() : nullptr;
}

} // namespace

Util::String ResourceManager::GetConstantString(const Util::String& name)
{
    if (const DataConstant* constant = findConstant(name))
        return constant->Data;
    engine::assertionFailed("no constant " + name.str());
    return {};
}

int ResourceManager::GetConstantInt(const Util::String& name)
{
    // A missing name is logged once, in the string getter, and its empty text is then converted.
    return GetConstantString(name).AsInt();
}

float ResourceManager::GetConstantFloat(const Util::String& name)
{
    return GetConstantString(name).AsFloat();
}

Util::String ResourceManager::GetConstantStringArray(const Util::String& name, int index)
{
    // An unknown name and an index outside the array end in the same assertion line, which names
    // both.
    if (const DataConstant* constant = findConstant(name); constant && constant->DataArray.IsValidIndex(index))
        return constant->DataArray[index];
    engine::assertionFailed("no constant " + name.str() + "[" + std::to_string(index) + "]");
    return {};
}

int ResourceManager::GetConstantIntArray(const Util::String& name, int index)
{
    return GetConstantStringArray(name, index).AsInt();
}

float ResourceManager::GetConstantFloatArray(const Util::String& name, int index)
{
    return GetConstantStringArray(name, index).AsFloat();
}

bool ResourceManager::HasConstant(const Util::String& name)
{
    // Logs nothing, so it suits names that may be absent.
    return findConstant(name) != nullptr;
}

std::string ResourceManager::GetUiString(const std::string& key)
{
    if (const DataUiString* text = findUiString(key))
        return text->getExplain();
    engine::assertionFailed("no UI text " + key);
    return key;
}

bool ResourceManager::HasUiString(const std::string& key)
{
    return findUiString(key) != nullptr;
}
