#pragma once

#include "game/record/CloudGateway.h"

// The game's one front end to the cloud database: it starts reads, queues writes, and polls both every frame. It is
// idle until the login screen starts it.
class FirebaseDbManager : public CloudGateway {
public:
    void updateChildren(std::shared_ptr<FirebaseDbEntry> entry) override;
    void setValue(std::string path, firebase::Variant value) override;
    void increaseRankingBucket(RankingType type, int bucketIndex) override;
    void queryMailboxData() override;

    void update(float dt);
    // Whether a write is queued or in flight; the game waits for these before it exits.
    bool hasPendingWrites() const;

    // For the developer overlay.
    void push(std::string path);
    void addListener(std::string path);
    void queryValue(std::string path);
    void goOffline();
    void goOnline();
    void signOut();
};
