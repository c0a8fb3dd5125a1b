#pragma once

#include "framework/property/PropertyUtil.h"
#include "game/data/ResourceManager.h"

#include <string>
#include <vector>

// Small data tables for tests. A row is "KEY: column=value; array[]=first|second"; a stepped table's KEY is
// "key/step", and an ordered table's is empty.
using TableRows = std::vector<std::string>;

// The data file of the list class with these rows.
std::string tableXml(const std::string& listClass, const TableRows& rows);

// Replaces one of the resource manager's tables: installTable(tables().m_itemList, {"100: isStackable=true"}).
template <class List>
List& installTable(std::shared_ptr<List>& field, const TableRows& rows)
{
    field = List::Create();
    const std::string listClass = List::ms_Rtti.GetName();
    Propoerty::PropertyUtil::ReadObjectFromXMLText(field.get(), tableXml(listClass, rows));
    field->SetFileName(listClass + ".xml");
    if constexpr (requires { field->Setup(); })
        field->Setup();
    else
        field->Install();
    return *field;
}

inline ResourceManager& tables()
{
    return *ResourceManager::getInstance();
}
