#pragma once

#include "game/data/DataItemOption.h"
#include "game/data/DataItemOptionList.h"
#include "game/data/ResourceManager.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

// Rows of a list that are named by the ids of item options, as info widgets lay them out.
namespace option_rows {

// Hands each row of the list to `take` with the id its name reads as. Two rows of one id stop the application, and
// the answer is then false.
inline bool forEachRow(engine::ui::ListView& list, const std::function<void(int, engine::ui::Widget*)>& take)
{
    std::set<int> seen;
    for (const auto& item : list.getItems()) {
        engine::ui::Widget* row = item.get();
        const int id = std::atoi(row->getName().c_str());
        if (!seen.insert(id).second) {
            engine::stopApplication(formatText("two rows of the list stand for option %d", id));
            return false;
        }
        take(id, row);
    }
    return true;
}

// The record of an option type; the table stops the application when it has none.
inline std::shared_ptr<DataItemOption> option(int id)
{
    return ResourceManager::getInstance()->m_itemOptionList->getData(static_cast<enOptionType>(id));
}

} // namespace option_rows
