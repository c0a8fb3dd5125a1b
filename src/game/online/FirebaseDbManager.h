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
};
