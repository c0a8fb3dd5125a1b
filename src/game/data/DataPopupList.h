#pragma once

#include "game/core/ResultCode.h"
#include "game/data/DataListForms.h"
#include "game/data/DataPopup.h"

#include <map>
#include <string>

// The popup table, by popup key.
class DataPopupList final : public OrderedDataList<DataPopup> {
    DECLARE_CLASS_WITH_PROPERTIES(DataPopupList)

    static constexpr const char* kFallbackKey = "__DO_NOT_DELETE_THIS_LINE__";

    void Setup();
    bool Check() override;

    // An absent key gives the fallback popup, titled with that key. An empty key stops the application.
    std::shared_ptr<DataPopup> getData(const std::string& key);
    std::string getPopupKey(ENUM_RESULT result) const;

private:
    std::string findFault() const;

    std::map<std::string, std::shared_ptr<DataPopup>> popupsByKey;
    std::map<ENUM_RESULT, std::string> popupKeysByResult;
};
