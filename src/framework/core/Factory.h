#pragma once

#include "framework/core/RefCount.h"
#include "framework/util/HashTable.h"

namespace Core {

// Creates objects by class name. Class records register here while static objects are constructed; after that the
// factory is only read.
class Factory {
public:
    static Factory* Instance();
    // The next Instance() starts with no classes.
    static void Destroy();

    // The first record of a name stays.
    void Register(const Rtti* rtti, const Util::String& className);
    bool ClassExists(const Util::String& className) const;
    // Null, or empty, for an unknown name.
    const Rtti* GetClassRtti(const Util::String& className) const;
    std::shared_ptr<RefCount> Create(const Util::String& className) const;
    // The named class included.
    Util::Array<const Rtti*> GetDerivedClassList(const Util::String& className) const;

private:
    static constexpr int kBucketCount = 512;

    Factory() = default;

    Util::HashTable<Util::String, const Rtti*> m_classes{kBucketCount};
};

} // namespace Core
