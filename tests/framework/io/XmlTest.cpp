/*
 * Covers reading, walking and writing XML over streams. The reader parses the whole document on
 * opening and then moves a current node through it; attribute and content calls refer to that
 * node. The writer builds its document in memory and prints it on closing, so the stream stays
 * empty until then. Errors during the walk are compared through the collected console lines.
 */
#include "../ReportedLines.h"
#include "framework/io/FileStream.h"
#include "framework/io/MemoryStream.h"
#include "framework/io/XmlReader.h"
#include "framework/io/XmlStreams.h"
#include "framework/io/XmlWriter.h"
#include "framework/math/Vectors.h"

#include <gmock/gmock.h>

using namespace IO;

namespace {

// Gives the reader a fresh stream and opens it again, so one reader can go through many documents.
bool openOn(XmlReader& reader, std::string_view document)
{
    reader.SetStream(MemoryStream::Create(document));
    return reader.Open();
}

} // namespace

TEST(XmlReader, OpensOnlyWellFormedDocuments)
{
    XmlReader reader;
    for (const char* bad : {"", " \n", "\xef\xbb\xbf", "<a>", "<a></b>", "<a x=1/>", "<!-- only -->"}) {
        EXPECT_FALSE(openOn(reader, bad)) << bad;
        // After a failed opening the queries must answer false rather than touch a missing
        // document.
        EXPECT_FALSE(reader.IsOpen() || reader.SetToFirstChild() || reader.HasNode("/a") || reader.HasAttr("x"));
    }
    // A byte order mark is accepted with a blank on either side, though a mark by itself is no
    // document.
    for (const char* good : {" \xef\xbb\xbf<a/>", "\xef\xbb\xbf <a/>"})
        EXPECT_TRUE(openOn(reader, good)) << good;
    // The reader opened the stream itself and has closed it again after parsing.
    EXPECT_FALSE(reader.GetStream()->IsOpen());
}

TEST(XmlReader, WalksChildrenAndPaths)
{
    ReportedLines reported;
    XmlReader reader;
    ASSERT_TRUE(openOn(reader, R"(<root><row n="1"><cell>a &amp; b</cell></row><other/><row n="2"/></root>)"));
    int sum = 0;
    // The two rows give 1 + 10 and 2 + 10, and "other" is passed over. When no row is left, the
    // current node is the parent again.
    for (bool more = reader.SetToFirstChild("row"); more; more = reader.SetToNextChild("row"))
        sum += reader.GetInt("n") + reader.GetOptInt("absent", 10);
    EXPECT_EQ(sum, 23);
    EXPECT_EQ(reader.GetCurrentNodePath(), "/root");

    // Goes to "other", back up, stays for the dot, then enters the first row's cell.
    reader.SetToNode("other/.././row/cell");
    EXPECT_EQ(reader.GetCurrentNodePath(), "/root/row/cell");
    EXPECT_EQ(reader.GetContent(), "a & b");
    EXPECT_TRUE(reported.lines.empty());

    reader.SetToNode("/root");
    // A failed move reports an error and leaves the current node at the root, as the third message
    // shows.
    reader.SetToNode("nowhere");
    EXPECT_FALSE(reader.HasNode(".."));
    EXPECT_EQ(reader.GetInt("n"), 0);
    EXPECT_THAT(reported.lines, testing::ElementsAre("error:XmlReader::SetToNode(nowhere): node to found!\n",
                                                     "error:XmlStream::FindNode(..): path points above root node!\n",
                                                     "error:XmlReader: attribute 'n' doesn't exist on node 'root'!\n"));

    // The root element still has the document above it, so the first step up succeeds and the
    // second fails.
    EXPECT_TRUE(reader.SetToParent());
    EXPECT_FALSE(reader.SetToParent());
}

TEST(XmlWriter, PrintsTheDocumentWhenItCloses)
{
    const auto stream = MemoryStream::Create();
    {
        XmlWriter writer;
        writer.SetStream(stream);
        ASSERT_TRUE(writer.Open());
        writer.BeginNode("A");
        writer.SetString("s", "first");
        writer.SetFloat2("v", {1, 0.5f});
        // Setting an attribute again replaces its value but keeps its place before "v".
        writer.SetString("s", "a<b");
        writer.BeginNode("B");
        writer.WriteContent("text");
        writer.EndNode();
        writer.EndNode();
        // Left open on purpose: the writer's destructor has to finish the node and print the
        // document.
        writer.BeginNode("C");
        EXPECT_EQ(stream->GetSize(), 0);
    }
    EXPECT_EQ(stream->GetContent(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                    "<A s=\"a&lt;b\" v=\"1.000000,0.500000\">\n"
                                    "    <B>text</B>\n"
                                    "</A>\n"
                                    "<C />\n");
}

TEST(XmlWriter, SaysSoWhenTheStreamDoesNotOpen)
{
    const auto file = FileStream::Create();
    // The folder doesn't exist, so saving, opening and starting a node all return false instead of
    // failing later.
    file->SetFileName("/no/such/folder/file.xml");
    EXPECT_FALSE(SaveStream(TiXmlDocument(), file));
    XmlWriter writer;
    writer.SetStream(file);
    EXPECT_FALSE(writer.Open());
    EXPECT_FALSE(writer.BeginNode("A"));
}
