#pragma once

#include "game/data/ItemIndex.h"
#include "game/screens/operator/OperatorForm.h"
#include "game/screens/operator/ServerDataType.h"

#include <set>

// The form of the coupon, mail and notice editors, with its buttons new, list, register and remove. An editor adds its
// boxes, of which box 0 identifies the record, and says how its record is shown, written and erased.
class RecordEditor : public OperatorForm {
public:
    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    bool HandleMessage(const MessagePtr& message) override;

protected:
    struct Traits {
        const char* sceneFile;
        ServerDataType dataType;
        const char* nothingToRemove;
    };

    explicit RecordEditor(const Traits& traits) : OperatorForm(traits.sceneFile), m_traits(traits) {}

    virtual void onButtonNew();
    // Puts the held record of that place into the boxes; false when there is none.
    virtual bool fillFromRecord(int index) = 0;
    virtual void writeRecord() = 0;
    virtual void eraseRecord() = 0;

    // The entry of a record map at a place of the list; null past its end.
    template <class Records>
    static const typename Records::value_type* entryAt(const Records& records, int index)
    {
        return index >= 0 && index < std::ssize(records) ? &*std::next(records.begin(), index) : nullptr;
    }
    static std::string itemListText(const std::map<ItemIndex, int>& items);
    static std::string userListText(const std::set<std::string>& users);

private:
    void onButtonList() const;
    void onButtonRegister();
    void onButtonRemove();

    Traits m_traits;
};
