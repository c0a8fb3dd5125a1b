#pragma once

#include "game/data/RankingType.h"

#include <memory>
#include <string>

namespace firebase {
class Variant;
}
struct FirebaseDbEntry;

// What the user store and the managers ask of the cloud database. No call waits for the answer, but a write may hand
// earlier answers to the store's loaders before it returns. FirebaseDbManager is the game's implementation.
class CloudGateway {
public:
    virtual ~CloudGateway() = default;

    // Queues a batch as one multi-path update. The entry belongs to the gateway from then on.
    virtual void updateChildren(std::shared_ptr<FirebaseDbEntry> entry) = 0;
    // Queues the write of one value at an absolute path.
    virtual void setValue(std::string path, firebase::Variant value) = 0;
    // Adds one to a score-bucket counter of a ranking.
    virtual void increaseRankingBucket(RankingType type, int bucketIndex) = 0;
    // Takes one from a coupon's stored count, if it has any left.
    virtual void decreaseCouponAmount(const std::string& code) = 0;
    // Starts reading the mails in the player's language.
    virtual void queryMailboxData() = 0;
};
