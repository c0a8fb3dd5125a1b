// XML documents from files: the framework's reader walks every element and reads every attribute as each kind of
// value; the same bytes go to the property-list and tile-map readers.

#include "QuietConsole.h"
#include "framework/io/MemoryStream.h"
#include "framework/io/XmlReader.h"
#include "framework/math/Matrix44.h"
#include "framework/math/Vectors.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Object.h"
#include "platform/engine/services/PropertyList.h"
#include "platform/engine/tilemap/TileMap.h"

#include <string>

namespace {

void readEveryAttribute(IO::XmlReader& reader)
{
    for (const Util::String& name : reader.GetAttrs()) {
        const char* key = name.c_str();
        (void)reader.GetString(key);
        (void)reader.GetBool(key);
        (void)reader.GetLong(key);
        (void)reader.GetFloat4(key);
        (void)reader.GetMatrix44(key);
        // An attribute's value as a path, from the element that holds it.
        (void)reader.HasNode(reader.GetString(key));
    }
    (void)reader.GetCurrentNodePath();
}

void walk(IO::XmlReader& reader, int depth)
{
    readEveryAttribute(reader);
    if (depth > 64)
        return;
    for (bool more = reader.SetToFirstChild(); more; more = reader.SetToNextChild())
        walk(reader, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quietTheConsole();
    engine::observeProblems([](const engine::Problem&) {});
    const std::string text(reinterpret_cast<const char*>(data), size);

    IO::XmlReader reader;
    reader.SetStream(IO::MemoryStream::Create(text));
    if (reader.Open()) {
        walk(reader, 0);
        reader.Close();
    }
    (void)engine::parsePropertyList(text);
    (void)engine::TileMap::loadFromText(text, "fuzz.tmx");
    engine::drainReleasePool();
    engine::resetDiagnostics();
    return 0;
}
