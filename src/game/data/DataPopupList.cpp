/*
 * Indexes the popup rows by key, checks that the table is complete and answers lookups by key or
 * result code. Setup has to run before Check and the lookups, which read the index and not the
 * rows.
 */
#include "game/data/DataPopupList.h"

#include "framework/util/StringHelpers.h"
#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataPopup)
{
    PROPERTY(IsNotImplemented);
    PROPERTY(Key);
    PROPERTY(Type);
    PROPERTY(Caption_g);
    PROPERTY(Message_g);
}

void DataPopup::setChecksum(std::ostringstream& text)
{
    // Caption and message are left out, so editing the texts does not change the checksum.
    DataTable::writeColumns(text, IsNotImplemented, Key, Type);
}

DEFINE_DATA_LIST(DataPopupList)

void DataPopupList::Setup()
{
    // Of two rows with one key the later one wins in the index, while the list keeps both.
    installEach([this](const auto& popup) { popupsByKey[popup->Key] = popup; });
}

bool DataPopupList::Check()
{
    // Only the first fault found is reported.
    if (const std::string fault = findFault(); !fault.empty()) {
        AssertData(fault);
        return false;
    }
    return DataListBase::Check();
}

std::string DataPopupList::findFault() const
{
    if (!popupsByKey.contains(kFallbackKey))
        return formatA("Someone deleted key [%s] in data_popup.xlsm!!!!!!!!!!!!", kFallbackKey);
    if (const auto unnamed = DataTable::lookUp(popupsByKey, ""); unnamed && !unnamed->IsNotImplemented)
        return "EMPTY STRING KEY EXISTS !!!!!!!!!!!!";
    for (const auto& [result, key] : popupKeysByResult) {
        if (result != ENUM_RESULT_OK && !popupsByKey.contains(key))
            return formatA("ADD POPUP KEY [%s] to data_popup.xlsm ...!", key.c_str());
    }
    return {};
}

std::shared_ptr<DataPopup> DataPopupList::getData(const std::string& key)
{
    if (key.empty())
        AssertData("[zvDataPopupList::GetData] parameter is EMPTY STRING!!!!!!!!!!!!");
    else if (auto popup = DataTable::lookUp(popupsByKey, key))
        return popup;

    // Without a fallback record Check has stopped the application; a blank one sees the last frame out.
    auto fallback = popupsByKey.contains(kFallbackKey) ? popupsByKey[kFallbackKey] : DataPopup::Create();
    // All absent keys share the one fallback record, so its caption is set anew at each call.
    fallback->Caption_g = key;
    return fallback;
}

std::string DataPopupList::getPopupKey(ENUM_RESULT result) const
{
    return DataTable::lookUp(popupKeysByResult, result);
}
