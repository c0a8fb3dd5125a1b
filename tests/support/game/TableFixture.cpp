/*
 * Turns short text rows into the XML of a data table, from the list element down to one element
 * for each column. Text is inserted without escaping, so rows must not hold characters that XML
 * reserves.
 */
#include "support/game/TableFixture.h"

namespace {

std::string attribute(const std::string& name, const std::string& value)
{
    return " " + name + "=\"" + value + "\"";
}

std::string columnXml(const std::string& column)
{
    // Splits at the first equals sign, so a value may hold more of them.
    const std::size_t equals = column.find('=');
    const std::string name = column.substr(0, equals);
    const std::string value = column.substr(equals + 1);
    if (!name.ends_with("[]"))
        return "<" + name + attribute("value", value) + "/>";

    // Cuts off the "[]" and numbers the parts: "Rate[]=10|20" gives value_0="10" and value_1="20"
    // on one element.
    std::string xml = "<" + name.substr(0, name.size() - 2);
    int index = 0;
    for (const Util::String& element : Util::String(value).Tokenize("|"))
        xml += attribute("value_" + std::to_string(index++), element);
    return xml + "/>";
}

std::string rowXml(const std::string& recordClass, const std::string& row)
{
    const std::string element = recordClass == "DataDungeon" ? "dungeonList" : "List";
    // Only the first colon ends the keys; later ones, as in "101[30:30]", belong to the columns.
    const std::size_t colon = row.find(':');
    const auto keys = Util::String(row.substr(0, colon)).Tokenize("/");

    std::string xml = "<" + element;
    // "1/0" gives key="1" and step="0".
    for (int i = 0; i < keys.Size(); ++i)
        xml += attribute(i == 0 ? "key" : "step", keys[i]);
    xml += "><" + recordClass + ">";
    for (Util::String& column : Util::String(row.substr(colon + 1)).Tokenize(";")) {
        column.Trim(" ");
        // Skips the empty column of a row such as "TOWER:", which yields a record without columns.
        if (!column.IsEmpty())
            xml += columnXml(column);
    }
    return xml + "</" + recordClass + "></" + element + ">";
}

} // namespace

std::string tableXml(const std::string& listClass, const TableRows& rows)
{
    // "DataItemList" gives the record class "DataItem".
    const std::string recordClass = listClass.substr(0, listClass.rfind("List"));
    std::string xml = "<" + listClass + ">";
    for (const std::string& row : rows)
        xml += rowXml(recordClass, row);
    return xml + "</" + listClass + ">";
}
