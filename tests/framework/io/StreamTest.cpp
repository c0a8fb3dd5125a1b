/*
 * Exercises memory and file streams, the text reader and writer on top of them, the file system
 * wrapper and URI resolution. Text tests run the same steps on memory and on disk, so that both
 * kinds of stream stay interchangeable. File tests work below the engine's writable path. URIs
 * consult the assign registry that exists at the time they are built, without being given it.
 */
#include "framework/io/AndroidFSWrapper.h"
#include "framework/io/AssignRegistry.h"
#include "framework/io/FileStream.h"
#include "framework/io/MemoryStream.h"
#include "framework/io/TextReader.h"
#include "framework/io/TextWriter.h"
#include "platform/engine/services/Files.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace IO;
using engine::Files;
using FileSystem = ANDROID_OS::AndroidFSWrapper;
using Strings = Util::Array<Util::String>;

namespace {

// Returns a stream that is still closed; the caller sets the access mode and opens it.
std::shared_ptr<FileStream> fileNamed(const std::string& name)
{
    auto file = FileStream::Create();
    file->SetFileName(Files::writablePath() + name);
    return file;
}

} // namespace

TEST(MemoryStream, GrowsSeeksAndKeepsItsContentByAccessMode)
{
    MemoryStream stream;
    stream.Write("abc", 3);
    EXPECT_EQ(stream.GetCapacity(), 16);
    // The 3 + 40 bytes need more than the first 16, and the capacity becomes exactly the 43
    // needed.
    stream.Write(std::string(40, 'x').data(), 40);
    EXPECT_EQ(stream.GetCapacity(), 43);

    // Adding this to position 43 would overflow a 32-bit integer; the seek has to end up at the
    // end instead.
    stream.Seek(INT32_MAX, Stream::Current);
    EXPECT_TRUE(stream.Eof());
    stream.Seek(-2, Stream::End);
    char buffer[10];
    // Two bytes before the end, a request for ten returns the two that exist.
    EXPECT_EQ(stream.Read(buffer, sizeof buffer), 2);

    stream.SetSize(2);
    // Append keeps the two remaining bytes and writes behind them, while write access empties the
    // stream on opening but keeps its memory.
    stream.SetAccessMode(Stream::AppendAccess);
    stream.Open();
    stream.Write("!", 1);
    EXPECT_EQ(stream.GetContent(), "ab!");
    stream.SetAccessMode(Stream::WriteAccess);
    stream.Open();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetCapacity(), 43);
}

TEST(FileStream, ScramblesOnDiskOnly)
{
    const auto file = fileNamed("scrambled");
    // Nothing has been written under this name yet, so opening with the default mode fails.
    EXPECT_FALSE(file->Open());
    EXPECT_FALSE(file->IsOpen());

    file->SetEncrtpyDecrypt(true);
    file->SetAccessMode(Stream::WriteAccess);
    ASSERT_TRUE(file->Open());
    file->Write("secret", 6);
    file->Close();
    // Reads the file past the stream class, so it sees the bytes as they are on disk.
    EXPECT_NE(Files::read(file->GetFileName().view()), "secret");

    file->SetAccessMode(Stream::ReadAccess);
    ASSERT_TRUE(file->Open());
    // The length is given because the mapped six bytes need not end in a zero.
    EXPECT_EQ(std::string(static_cast<char*>(file->Map()), 6), "secret");
}

TEST(TextStreams, LinesComeBackTheSameFromMemoryAndFromAFile)
{
    // The carriage return is part of the first line and must survive, as must the empty line.
    const Strings lines{"a\r", "", "b"};
    for (const auto& stream : std::vector<std::shared_ptr<Stream>>{MemoryStream::Create("old"), fileNamed("lines")}) {
        TextWriter writer;
        writer.SetStream(stream);
        ASSERT_TRUE(writer.Open());
        writer.WriteLines(lines);
        writer.Close();

        TextReader reader;
        reader.SetStream(stream);
        ASSERT_TRUE(reader.Open());
        EXPECT_EQ(reader.ReadAllLines(), lines);
        EXPECT_EQ(reader.ReadChar(), 0);
        // ReadAll starts from the beginning although the lines were already read. The final line
        // break does not count as a fourth, empty line above.
        EXPECT_EQ(reader.ReadAll(), "a\r\n\nb\n");
    }
}

TEST(TextStreams, AStreamThatTheCallerOpenedStaysOpenAndInPlace)
{
    const auto stream = MemoryStream::Create("skip rest");
    stream->Open();
    // Skips "skip ", so a reader that rewound the stream would not return "rest".
    stream->Seek(5, Stream::Begin);
    {
        TextReader reader;
        reader.SetStream(stream);
        reader.Open();
        EXPECT_EQ(reader.ReadLine(), "rest");
    }
    EXPECT_TRUE(stream->IsOpen());
}

TEST(FileSystem, ListsRenamesProtectsAndRemoves)
{
    const std::string folder = Files::writablePath() + "tree/";
    const std::string outside = Files::writablePath() + "outside/";
    ASSERT_TRUE(Files::createDirectory(outside) && Files::write(outside + "kept", "x"));
    // A directory with a picture's name shows that the file and directory listings don't mix; the
    // pattern ignores case, so A.PNG matches.
    ASSERT_TRUE(FileSystem::CreateDirectory(folder) && FileSystem::CreateDirectory(folder + "img.png"));
    for (const char* name : {"A.PNG", "b.txt", "img.png/inner"})
        Files::write(folder + name, "x");
    // The link leads out of the tree: deleting the tree must remove the link and leave its
    // target's content alone.
    ASSERT_EQ(symlink(outside.c_str(), (folder + "link").c_str()), 0);

    EXPECT_EQ(FileSystem::ListFiles(folder, "*.png"), Strings{"A.PNG"});
    EXPECT_EQ(FileSystem::ListDirectories(folder, "*.png"), Strings{"img.png"});
    // Renaming onto an existing file is refused.
    EXPECT_FALSE(FileSystem::RenameFile(folder, "A.PNG", "b.txt"));
    EXPECT_TRUE(FileSystem::RenameFile(folder, "A.PNG", "c"));

    // Sets the mode explicitly so that the starting state doesn't depend on the process's umask.
    chmod((folder + "c").c_str(), 0644);
    EXPECT_FALSE(FileSystem::IsReadOnly(folder + "c"));
    FileSystem::SetReadOnly(folder + "c", true);
    EXPECT_TRUE(FileSystem::IsReadOnly(folder + "c"));
    EXPECT_FALSE(FileSystem::IsReadOnly(folder + "absent"));

    EXPECT_TRUE(FileSystem::DeleteDirectory(folder));
    EXPECT_FALSE(FileSystem::DeleteDirectory(folder));
    EXPECT_TRUE(FileSystem::FileExists(outside + "kept"));
}

TEST(Uri, SplitsPathsAndBuildsTexts)
{
    EXPECT_EQ(URI("data/x.xml").Build(), "file:///data/x.xml");
    EXPECT_EQ(URI("./a.png").GetHostAndLocalPath(), "a.png");
    // The folders between "onlyname" and the file name drop out; with nothing after it, the path
    // stays as it is.
    EXPECT_EQ(URI("sprite/onlyname/a/b.png").localPath, "sprite/b.png");
    EXPECT_EQ(URI("sprite/onlyname").localPath, "sprite/onlyname");

    URI uri("p");
    uri.fragment = "f";
    // Only parts with exactly one equals sign become pairs, so the empty part, "c" and "d=4=5" are
    // skipped. GetTail still keeps the raw text.
    uri.query = "a=1&&b=2&c&d=4=5";
    EXPECT_EQ(uri.GetTail(), "p#f?a=1&&b=2&c&d=4=5");
    EXPECT_EQ(uri.ParseQuery().KeysAs(), (Strings{"a", "b"}));
}

TEST(Uri, ResolvesAssignsWhileARegistryExists)
{
    AssignRegistry registry;
    registry.Setup();
    registry.SetAssign({"root", "/h"});
    // An assign that leads to itself must not make resolution run forever.
    registry.SetAssign({"loop", "loop:"});
    // "export" ends in /h although only "root" was set to it here, so assigns resolve through one
    // another. An unknown prefix stays, and backslashes turn into slashes with the trailing one
    // removed.
    const char* cases[][2] = {{"sound:bgm/a.ogg", "sound_low/bgm/a.ogg"},
                              {"ui:", "ui"},
                              {"export:y", "/h/y"},
                              {"zz:y", "zz:y"},
                              {"a\\b\\", "a/b"},
                              {"loop:x", "loop:x"}};
    for (const auto& [text, resolved] : cases)
        EXPECT_EQ(URI(text).localPath, resolved);
    EXPECT_EQ(registry.GetAllAssigns().Size(), 9);
}
