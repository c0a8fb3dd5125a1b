/*
 * Writes database snapshots to the debug log, in a form chosen by the type of the value.
 * OnValueChanged passes its snapshot to logDataSnapshot, which prints simple values and blob sizes
 * itself and hands lists and maps to logVector and logMap. Those print their children through
 * convertVariantToString, which does not descend into nested containers.
 */
#include "game/online/FirebaseDbValueListener.h"

#include "game/record/CloudLog.h"
#include "platform/cloud/DataSnapshot.h"

using firebase::Variant;

namespace {

constexpr DebugLogType kLevel = DebugLogType::Notice;

void logVector(const char* key, const Variant::Vector& elements)
{
    cloudLog(kLevel, "Query complete! key: \"%s\", value: vector(size:%d)", key, static_cast<int>(elements.size()));
    int position = 0;
    for (const Variant& element : elements)
        cloudLog(kLevel, "%d: value(%s)", position++, FirebaseDbValueListener::convertVariantToString(element).c_str());
}

void logMap(const char* key, const Variant::Map& entries)
{
    cloudLog(kLevel, "Query complete! key: \"%s\", value: map(size:%d)", key, static_cast<int>(entries.size()));
    int position = 0;
    // The keys of a Variant map are Variants themselves and need not be strings, so they go
    // through the same conversion as the values.
    for (const auto& [name, value] : entries)
        cloudLog(kLevel, "%d: key(%s) value(%s)", position++,
                 FirebaseDbValueListener::convertVariantToString(name).c_str(),
                 FirebaseDbValueListener::convertVariantToString(value).c_str());
}

} // namespace

void FirebaseDbValueListener::OnValueChanged(const firebase::database::DataSnapshot& snapshot)
{
    cloudLog(kLevel, "ValueListener::OnValueChanged");
    logDataSnapshot(snapshot);
}

void FirebaseDbValueListener::OnCancelled(const firebase::database::Error& error, const char* message)
{
    cloudLog(kLevel, "ERROR: SampleValueListener canceled: %d: %s", static_cast<int>(error), message);
}

void FirebaseDbValueListener::logDataSnapshot(const firebase::database::DataSnapshot& snapshot)
{
    // Without the debug log the value is not walked at all, which spares converting every child of
    // a large list or map.
    if (!hasDebugLog())
        return;

    const char* key = snapshot.key();
    const Variant& value = snapshot.value();
    switch (value.type()) {
    case Variant::kTypeNull: return cloudLog(kLevel, "Query complete! key: `%s`, value: null", key);
    case Variant::kTypeInt64:
        // The cast makes the argument match %lli on platforms where int64_t is a plain long.
        return cloudLog(kLevel, "Query complete! key: \"%s\", value: %lli", key,
                        static_cast<long long>(value.int64_value()));
    case Variant::kTypeDouble:
        return cloudLog(kLevel, "Query complete! key: \"%s\", value: %f", key, value.double_value());
    case Variant::kTypeBool:
        return cloudLog(kLevel, "Query complete! key: \"%s\", value: %s", key, value.bool_value() ? "true" : "false");
    case Variant::kTypeStaticString:
    case Variant::kTypeMutableString:
        // %s must not be given a null pointer, so a missing text is replaced by a marker.
        return cloudLog(kLevel, "Query complete! key: \"%s\", value: \"%s\"", key,
                        value.string_value() ? value.string_value() : "<null>");
    case Variant::kTypeVector: return logVector(key, value.vector());
    case Variant::kTypeMap: return logMap(key, value.map());
    case Variant::kTypeStaticBlob:
    case Variant::kTypeMutableBlob:
        return cloudLog(kLevel, "Query complete! key: \"%s\", value: blob(size:%d)", key,
                        static_cast<int>(value.blob_size()));
    }
    // Every case above returns, so only a type without a case gets here.
    cloudLog(DebugLogType::Error, "Query complete! but NOT implemented type : %d)", static_cast<int>(value.type()));
}

std::string FirebaseDbValueListener::convertVariantToString(const Variant& value)
{
    // Containers and blobs get a fixed text instead of a conversion. A list of 5 and a nested list
    // is thus logged as "0: value(5)" and "1: value(NOT basic type data...)".
    return value.is_container_type() || value.is_blob() ? "NOT basic type data..." : value.AsString().text();
}
