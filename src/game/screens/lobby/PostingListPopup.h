#pragma once

#include "game/screens/lobby/LobbyPopup.h"

#include <set>

class FirebaseDbManager;
struct CommonDb;
struct ServerDb;

// How mails and notices differ as records.
struct PostingTraits {
    const char* sceneFile;
    std::map<std::string, std::string> ServerDb::*newestCodes; // by language
    std::set<std::string> CommonDb::*usedCodes;
    const char* usedCodesKey;
    void (FirebaseDbManager::*query)();
    const char* loadedMessage;
    const char* failedMessage;
    const char* newMarkMessage;
};

// The base of the mailbox and the notice board: a list of what the operators have posted in the player's language,
// newest first. It asks the server only when the newest posting is not held yet. Expired postings are left out, and
// hidden ones are for operators only.
class PostingListPopup : public LobbyPopup {
public:
    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnHide() override;
    bool HandleMessage(const MessagePtr& message) override;

protected:
    struct Posting {
        std::string code;
        std::string title;
        int expireDate = 0;
        bool visible = false;
        bool addressedToPlayer = true;
    };

    explicit PostingListPopup(const PostingTraits& traits) : LobbyPopup(traits.sceneFile), m_traits(traits) {}

    // In ascending order of their codes.
    virtual std::vector<Posting> getHeldPostings() const = 0;
    virtual void onListCleared() {}
    // The row has its title already.
    virtual void fillRow(engine::ui::Widget* row, const std::string& code) = 0;

    // Whether the player has collected or read it.
    bool isUsed(const std::string& code) const;
    static void setMarkup(const engine::Node* row, std::string_view textName, const std::string& markup);

    engine::ui::ListView* m_listView = nullptr;

private:
    // Empty while the player's language has none.
    std::string newestCode() const;
    void setWaiting(bool waiting);
    void clearList();
    void reloadListview();
    void forgetExpired(const std::string& code);
    void addRow(const Posting& posting);

    PostingTraits m_traits;
    bool m_waiting = false;
};
