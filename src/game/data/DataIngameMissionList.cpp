/*
 * Splits each mission's text columns into one number per step and indexes the missions by type.
 * The list's Install converts a mission before indexing it, because its type is None until then.
 */
#include "game/data/DataIngameMissionList.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataIngameMission)
{
    PROPERTY(missionDesc);
    PROPERTY(missionType);
    PROPERTY(maxStep);
    PROPERTY(completeValue);
    PROPERTY(rewardSp);
    PROPERTY(score);
    PROPERTY(mana);
}

void DataIngameMission::Install()
{
    const auto valuesPerStep = [this](const Util::String& column) {
        std::vector<int> values;
        __UsefulFunction::extractNumbersFromString(column, values);
        // With maxStep 3 a column must hold exactly three numbers. The mana column is held to this
        // as well, although only PvP pays it.
        if (std::ssize(values) != maxStep)
            engine::assertionFailed("mission " + std::to_string(missionType) + " needs one value per step");
        return values;
    };

    type = static_cast<IngameMissionType>(missionType);
    descText = DataTable::optionalUiText(missionDesc);
    completeValues = valuesPerStep(completeValue);
    rewardSps = valuesPerStep(rewardSp);
    scores = valuesPerStep(score);
    manas = valuesPerStep(mana);
}

void DataIngameMission::setChecksum(std::ostringstream& text)
{
    // Covers the columns as text, before they are split into numbers.
    DataTable::writeColumns(text, missionDesc, missionType, maxStep, completeValue, rewardSp, score, mana);
}

DEFINE_DATA_LIST(DataIngameMissionList)

void DataIngameMissionList::Install()
{
    installEach([this](int, const auto& mission) {
        mission->Install();
        // The first mission of a type stays in this index; a later one of the same type is found
        // only by its table key.
        missionsByType.emplace(mission->type, mission);
    });
}

std::shared_ptr<DataIngameMission> DataIngameMissionList::getData(IngameMissionType type) const
{
    return DataTable::lookUp(missionsByType, type);
}
