/*
 * Tests for the cXML wrapper around an XML document: building elements from "name=value" lists,
 * placing them by positional paths, querying and removing nodes, writing filtered database
 * descriptions, applying style sheets, and loading text or files. Each test gets a folder for its
 * files and a scripted host that records what the user would have been told, so an error that ends
 * the program surfaces as a thrown ProgramEnded the test can expect. Several tests check what
 * loading refuses (document types, nesting too deep), with inotify showing that a file named in an
 * entity is never opened. Others check that node handles, position hints and short attribute
 * values stay right across removal, moves, copies and threads.
 */
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "core/FileUtil.h"
#include "core/XmlText.h"
#include "platform/Error.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringEncoder>
#include <QUrl>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

using testsupport::AppFolder;
using testsupport::ReadFile;

namespace {

// A reported error ends the program: under the scripted host ShowError's fallback
// calls endProgram, which throws ProgramEnded.
struct CXml : ::testing::Test {
    // Files a test writes get their paths from folder.file(name).
    AppFolder folder;
    // The host records messages, prompts and how the program ended; tests read them through
    // host->messages(), host->prompts and host->endedWith.
    platform::ui::ScopedScriptedHost host;
};

// A failed ASSERT here returns from load only, so the calling test goes on with whatever the
// document holds. Tests use it where the text is known to parse.
void load(cXML& x, const char* text) { ASSERT_TRUE(x.LoadXMLContent(QString::fromUtf8(text))); }

}  // namespace

TEST_F(CXml, AttributeListsSplitAtFirstEquals) {
    cXML x;
    // Each entry splits at its first "=". "Description=a=b" gives the value "a=b", "Empty=" gives
    // an attribute with an empty value, and the empty entry raises no error. Of the two "Name"
    // entries, the last value stays.
    XmlNode root = x.InitXMLFile(QStringLiteral("ROOT"), {QStringLiteral("Description=a=b"), QString(), QStringLiteral("Empty="),
                                                          QStringLiteral("Name=first"), QStringLiteral("Name=last")});
    EXPECT_EQ(root.attribute(QStringLiteral("Description")), QStringLiteral("a=b"));
    EXPECT_TRUE(root.hasAttribute(QStringLiteral("Empty")));
    EXPECT_EQ(root.attribute(QStringLiteral("Empty")), QString());
    EXPECT_EQ(root.attribute(QStringLiteral("Name")), QStringLiteral("last"));
    // Names of any length and of non-ASCII letters.
    const QString longName = QString(70, QLatin1Char('N'));
    XmlNode other = x.CreateElement(QStringLiteral("X"), {longName + QStringLiteral("=v"), QStringLiteral("Größe=1")});
    EXPECT_EQ(other.attribute(longName), QStringLiteral("v"));
    EXPECT_EQ(other.attribute(QStringLiteral("Größe")), QStringLiteral("1"));
    // Attributes given apart are taken as they stand: "=" belongs to the value, and a
    // name given twice keeps its first place with the last value.
    XmlNode apart = x.NewElement(QStringLiteral("Y"), {{"Name", QStringLiteral("a=b")},
                                                      {"Empty", QString()},
                                                      {"Name", QStringLiteral("ä%1")}});
    // NewElement takes names and values apart, so nothing is split. The second "Name" overwrites
    // the first in its place, which is why Name comes before Empty in the expected list.
    EXPECT_EQ(apart.attributes(), (QList<std::pair<QString, QString>>{{QStringLiteral("Name"), QStringLiteral("ä%1")},
                                                                      {QStringLiteral("Empty"), QString()}}));
    // The document starts with an XML declaration, and WriteXMLFile writes exactly the UTF-8 bytes
    // of GetXMLContent.
    EXPECT_TRUE(x.GetXMLContent().startsWith(QStringLiteral("<?xml version=\"1.0\"?>")));
    x.WriteXMLFile(folder.file(QStringLiteral("declared.xml")));
    EXPECT_EQ(ReadFileBytes(folder.file(QStringLiteral("declared.xml"))), x.GetXMLContent().toUtf8());
    // An entry without "=" is an error, which ends the program.
    EXPECT_THROW(x.CreateElement(QStringLiteral("X"), {QStringLiteral("NoEquals")}), platform::ui::ProgramEnded);
    // The report leaves both the global error flag set and an end prompt as the host's last
    // prompt.
    EXPECT_TRUE(bGlobal::gErrorOccurred);
    EXPECT_EQ(host->prompts.last().kind, QStringLiteral("end"));
}

// AppendChild(path, n) puts the element made last by CreateElement under the n-th node that path
// matches, counted from 0, and returns false when no such node exists. Here both groups go under
// DATABASESTRUCTURES[0] and the connection under the second group, index 1. Index 2 fails because
// only two groups exist, with or without the leading "/".
TEST_F(CXml, AppendChildCountsPositionsFromZero) {
    cXML x;
    x.InitXMLFile(QStringLiteral("DATABASESTRUCTURES"), {});
    for (int g = 0; g < 2; ++g) {
        x.CreateElement(QStringLiteral("DATABASEGROUP"), {QStringLiteral("Name=G%1").arg(g)});
        ASSERT_TRUE(x.AppendChild(QStringLiteral("DATABASESTRUCTURES"), 0));
    }
    x.CreateElement(QStringLiteral("DATABASECONNECTION"), {QStringLiteral("Name=C")});
    EXPECT_TRUE(x.AppendChild(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP"), 1));
    EXPECT_EQ(x.FindNode(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[1]/DATABASECONNECTION[0]"))
                  .parentNode().attribute(QStringLiteral("Name")),
              QStringLiteral("G1"));
    x.CreateElement(QStringLiteral("DATABASECONNECTION"), {});
    EXPECT_FALSE(x.AppendChild(QStringLiteral("/DATABASESTRUCTURES/DATABASEGROUP"), 2));
    // CDATA follows the same rule.
    x.CreateCDataElement(QStringLiteral("create trigger t <BR/> begin end"));
    // CDATA text is stored verbatim, so "<BR/>" stays text rather than being parsed as an element;
    // index 0 puts it into the first group.
    x.AppendCDataElement(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP"), 0);
    EXPECT_EQ(x.FindNode(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[0]")).text(),
              QStringLiteral("create trigger t <BR/> begin end"));
    EXPECT_TRUE(x.GetXMLContent().contains(QStringLiteral("<![CDATA[create trigger t <BR/> begin end]]>")));
}

// SaveXML(path, true) keeps only objects marked Report="1" and writes them in a fixed order by
// kind, not in the order read. Within table a come its columns (c1 too, though unmarked), then
// INDEX ix2, TRIGGER and FOREIGNKEY, with the unmarked ix1 and the CHECK left out; views and
// procedures follow. Table b, unmarked, goes together with its marked index. DATABASE keeps its
// Report and Migrate attributes, and no element below it has either.
TEST_F(CXml, SaveXmlOfSelectedObjectsKeepsOrderAndDropsFlags) {
    cXML x;
    load(x, R"(<DATABASE DatabaseName="shop" Report="1" Migrate="1">
        <VIEW Name="v1" Report="1" Migrate="0"/>
        <TABLE Name="a" Report="1" Migrate="1">
          <FOREIGNKEY Name="fk" Report="1"/>
          <TRIGGER Name="tr" Report="1"/>
          <INDEX Name="ix1" Report="0"/>
          <COLUMN Name="c1" Report="0"/>
          <INDEX Name="ix2" Report="1"/>
          <CHECK Name="ck" Report="1"/>
          <COLUMN Name="c2" Report="1"/>
        </TABLE>
        <TABLE Name="b" Report="0"><INDEX Name="ixb" Report="1"/><COLUMN Name="cb"/></TABLE>
        <STOREDPROCEDURE Name="p1" Report="1"/>
        <STOREDPROCEDURE Name="p2" Report="0"/>
        <VIEW Name="v2" Report="0"/>
      </DATABASE>)");
    const QString path = folder.file(QStringLiteral("out.xml"));
    x.SaveXML(path, true);
    cXML out;
    ASSERT_TRUE(out.LoadXMLFile(path));
    QStringList order;
    for (const XmlNode& n : out.GetNodes(QStringLiteral("//*"))) order << n.nodeName() + QLatin1Char(':') + n.attribute(QStringLiteral("Name"));
    EXPECT_EQ(order.join(QLatin1Char(' ')),
              QStringLiteral("DATABASE: TABLE:a COLUMN:c1 COLUMN:c2 INDEX:ix2 TRIGGER:tr FOREIGNKEY:fk VIEW:v1 STOREDPROCEDURE:p1"));
    const XmlNode db = out.FindNode(QStringLiteral("DATABASE"));
    EXPECT_EQ(db.attribute(QStringLiteral("Report")), QStringLiteral("1"));
    EXPECT_EQ(db.attribute(QStringLiteral("Migrate")), QStringLiteral("1"));
    EXPECT_TRUE(out.GetNodes(QStringLiteral("DATABASE//*[@Report or @Migrate]")).isEmpty());

    // Not selected: everything is written, still without the flags below DATABASE.
    x.SaveXML(path, false);
    // With false, all three INDEX elements are written: ix1, ix2 and table b's ixb.
    ASSERT_TRUE(out.LoadXMLFile(path));
    EXPECT_EQ(out.GetNodes(QStringLiteral("//INDEX")).size(), 3);
    EXPECT_TRUE(out.GetNodes(QStringLiteral("DATABASE//*[@Report]")).isEmpty());
}

// The exact text shows that SaveXML writes no XML declaration, drops the unmarked table and the
// flags, and ends with a newline.
TEST_F(CXml, SaveXmlWithNoSelectedTablesWritesViewsAndProcedures) {
    cXML x;
    load(x, R"(<DATABASE DatabaseName="d"><TABLE Name="t" Report="0"><INDEX Name="i" Report="1"/></TABLE>
        <VIEW Name="v" Report="1"/><STOREDPROCEDURE Name="p" Report="1"/></DATABASE>)");
    const QString path = folder.file(QStringLiteral("out.xml"));
    x.SaveXML(path, true);
    EXPECT_EQ(ReadFile(path), QStringLiteral("<DATABASE DatabaseName=\"d\"><VIEW Name=\"v\"/><STOREDPROCEDURE Name=\"p\"/></DATABASE>\n"));
}

// A folder that cannot be written yields a message, not an error that ends the program.
TEST_F(CXml, SaveXmlIntoUnwritableFolderTellsTheUser) {
    if (geteuid() == 0) {
        // root writes anywhere; a path under a file stands in for a folder that cannot
        // be written: told with the path, and the program goes on.
        cXML x;
        load(x, "<DATABASE/>");
        testsupport::WriteFile(folder.file(QStringLiteral("plain")), QStringLiteral("x"));
        EXPECT_NO_THROW(x.SaveXML(folder.file(QStringLiteral("plain/out.xml")), false));
        // Exactly one message, holding the full path. endedWith stays -1 because the program did
        // not end.
        ASSERT_EQ(host->messages().size(), 1);
        EXPECT_TRUE(host->messages()[0].contains(folder.file(QStringLiteral("plain/out.xml")))) << qPrintable(host->messages()[0]);
        EXPECT_EQ(host->endedWith, -1);
        return;
    }
    // The folder keeps only read and search rights for its owner, so creating out.xml inside it
    // fails for any user other than root.
    QDir().mkpath(folder.file(QStringLiteral("locked")));
    QFile::setPermissions(folder.file(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    cXML x;
    load(x, "<DATABASE/>");
    x.SaveXML(folder.file(QStringLiteral("locked/out.xml")), false);
    EXPECT_EQ(host->messages(), QStringList{QStringLiteral("You dont have permission to save the xml in the selected folder.")});
}

TEST_F(CXml, QueriesAndRemoval) {
    cXML x;
    load(x, "<R><A n='1'><B/></A><A n='2'/></R>");
    // An empty path matches nothing rather than the whole document.
    EXPECT_TRUE(x.GetNodes(QString()).isEmpty());
    EXPECT_EQ(x.GetNodes(QStringLiteral("R/A")).size(), 2);
    // The $eq$ form in a predicate compares for equality, as the match on n='2' shows. A position
    // past the end gives a null node.
    EXPECT_EQ(x.FindNode(QStringLiteral("R/A[@n $eq$ '2']")).attribute(QStringLiteral("n")), QStringLiteral("2"));
    EXPECT_TRUE(x.FindNode(QStringLiteral("R/A[5]")).isNull());
    const QString before = x.GetXMLContent();
    // RemoveXPath(parent, child) returns the removed child as XML text. When the child or the
    // parent is not found, it returns an empty string and leaves the document unchanged, which the
    // compare with the earlier content checks.
    EXPECT_EQ(x.RemoveXPath(QStringLiteral("R/A[0]"), QStringLiteral("C")), QString());
    EXPECT_EQ(x.RemoveXPath(QStringLiteral("R/Z"), QStringLiteral("B")), QString());
    EXPECT_EQ(x.GetXMLContent(), before);
    EXPECT_EQ(x.RemoveXPath(QStringLiteral("R/A[0]"), QStringLiteral("B")), QStringLiteral("<B/>"));
    EXPECT_FALSE(x.FindNode(QStringLiteral("R/A/B")));
    // A malformed path is an error that ends the program.
    EXPECT_THROW(x.FindNode(QStringLiteral("R/A[")), platform::ui::ProgramEnded);
}

TEST_F(CXml, RootNodeDocumentsAndStyleSheetInstruction) {
    cXML src;
    load(src, "<DATABASE><TABLE Name='t'/></DATABASE>");
    cXML preview;
    // AppendRootNode copies the node in as the document's root, replacing any earlier root. A
    // non-empty second argument adds an xml-stylesheet instruction with that href; an empty one
    // adds none.
    ASSERT_TRUE(preview.AppendRootNode(src.FindNode(QStringLiteral("DATABASE/TABLE")), QString()));
    EXPECT_EQ(preview.GetXMLContent(), QStringLiteral("<?xml version=\"1.0\"?>\n<TABLE Name=\"t\"/>\n"));
    ASSERT_TRUE(preview.AppendRootNode(src.FindNode(QStringLiteral("DATABASE")), QStringLiteral("styles/preview.xsl")));
    EXPECT_EQ(preview.GetXMLContent(),
              QStringLiteral("<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"styles/preview.xsl\"?>\n"
                             "<DATABASE><TABLE Name=\"t\"/></DATABASE>\n"));
    // The source is untouched and the node lives on after its document is replaced.
    XmlNode table = src.FindNode(QStringLiteral("DATABASE/TABLE"));
    // Replacing src's document does not free a node a handle still refers to.
    src.LoadXMLContent(QStringLiteral("<OTHER/>"));
    EXPECT_EQ(table.attribute(QStringLiteral("Name")), QStringLiteral("t"));
}

// The report namespace globals add an xmlns declaration to the root of a document that InitXMLFile
// makes.
TEST_F(CXml, NamespaceOnEveryNewDocument) {
    bGlobal::gReportNameSpace = QStringLiteral("morv");
    bGlobal::gReportNameSpaceURI = QStringLiteral("urn:morvalex");
    cXML x;
    x.InitXMLFile(QStringLiteral("DATABASEINDEX"), {});
    EXPECT_TRUE(x.GetXMLContent().contains(QStringLiteral("<DATABASEINDEX xmlns:morv=\"urn:morvalex\"/>")));
}

TEST_F(CXml, RefusesMalformedAndHostileXml) {
    testsupport::WriteFile(folder.file(QStringLiteral("secret.txt")), QStringLiteral("TOPSECRET"));
    const QString external = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://%1\">]><r>&x;</r>")
                                 .arg(folder.file(QStringLiteral("secret.txt")));
    QString laughs = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">");
    // Entity a holds 10 characters and each of a1 to a9 holds ten references to the one before, so
    // a9 would expand to 10^10 characters.
    for (int i = 1; i < 10; ++i)
        laughs += QStringLiteral("<!ENTITY a%1 \"%2\">").arg(i).arg(QStringLiteral("&a%1;").arg(i == 1 ? QString() : QString::number(i - 1)).repeated(10));
    laughs += QStringLiteral("]><r>&a9;</r>");
    const QString cases[] = {QString(), QStringLiteral("<a>"), QStringLiteral("<a></b>"), QStringLiteral("text"),
                             QStringLiteral("<a/><b/>"), external, laughs,
                             QStringLiteral("<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/x.dtd\"><r/>")};
    for (const QString& text : cases) {
        cXML x;
        EXPECT_FALSE(x.LoadXMLContent(text)) << qPrintable(text.left(80));
    }
    cXML x;
    // A file that does not exist loads as false, with no error that ends the program, since a
    // ProgramEnded here would fail the test.
    EXPECT_FALSE(x.LoadXMLFile(folder.file(QStringLiteral("missing.xml"))));
}

// A document type declaration is refused by the parser itself, in whatever encoding
// the file is written, before any entity is expanded or any file it names is opened.
// The same document without one loads in every encoding, so the refusal is no failure
// to read the encoding. inotify tells whether the named file was opened at all.
TEST_F(CXml, RefusesADocumentTypeInEveryEncodingBeforeReadingAnything) {
    const QString secret = folder.file(QStringLiteral("secret.txt"));
    testsupport::WriteFile(secret, QStringLiteral("TOPSECRET"));
    // Here a0 holds 10 characters, so a7 would expand to 10^8 characters, and it is referenced
    // both in an attribute and in the content.
    QString laughs = QStringLiteral("<!DOCTYPE r [<!ENTITY a0 \"aaaaaaaaaa\">");
    for (int i = 1; i <= 7; ++i) laughs += QStringLiteral("<!ENTITY a%1 \"%2\">").arg(i).arg(QStringLiteral("&a%1;").arg(i - 1).repeated(10));
    laughs += QStringLiteral("]><r a=\"&a7;\">&a7;</r>");
    const struct {
        const char* name;
        QString body;
        bool loads;
    } payloads[] = {
        {"no document type", QStringLiteral("<r a=\"\u00e9\u4e2d\">text</r>"), true},
        {"nested entities", laughs, false},
        {"an external entity naming a local file", QStringLiteral("<!DOCTYPE r [<!ENTITY x SYSTEM \"file://%1\">]><r>&x;</r>").arg(secret), false},
        {"an external subset naming a local file", QStringLiteral("<!DOCTYPE r SYSTEM \"%1\"><r/>").arg(secret), false},
    };
    // Each encoding is paired with the name its declaration gives; UCS-4 is written as big-endian
    // UTF-32.
    const struct {
        const char* name;
        QStringConverter::Encoding encoding;
        const char* declared;
        bool bom;
    } encodings[] = {
        {"UTF-8", QStringConverter::Utf8, "UTF-8", false},
        {"UTF-8 with a byte order mark", QStringConverter::Utf8, "UTF-8", true},
        {"UTF-16 LE with a byte order mark", QStringConverter::Utf16LE, "UTF-16", true},
        {"UTF-16 LE without one", QStringConverter::Utf16LE, "UTF-16", false},
        {"UTF-16 BE with a byte order mark", QStringConverter::Utf16BE, "UTF-16", true},
        {"UTF-16 BE without one", QStringConverter::Utf16BE, "UTF-16", false},
        {"UCS-4", QStringConverter::Utf32BE, "UCS-4", false},
    };
    // The descriptor is non-blocking, so a read with no events returns -1 at once instead of
    // waiting. The watch on opening and reading secret.txt covers every case below.
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, QFile::encodeName(secret).constData(), IN_OPEN | IN_ACCESS), 0);
    for (const auto& e : encodings) {
        for (const auto& p : payloads) {
            SCOPED_TRACE(std::string(e.name) + ", " + p.name);
            // The declaration is part of the encoded text, so the parser must read it in the
            // file's own byte layout.
            const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(e.declared)) + p.body;
            QStringEncoder encode(e.encoding, e.bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
            const QByteArray bytes = encode(text);
            const QString path = folder.file(QStringLiteral("doc.xml"));
            // The same path is truncated and rewritten for each case.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            file.close();
            cXML x;
            // The timer bounds each load to 100 ms, whether the load succeeds or is refused.
            QElapsedTimer clock;
            clock.start();
            EXPECT_EQ(x.LoadXMLFile(path), p.loads);
            EXPECT_LT(clock.elapsed(), 100);
            if (p.loads) {
                // é and 中 must come through unchanged in each encoding, which shows that the bytes
                // were read in the right one.
                EXPECT_EQ(x.FindNode(QStringLiteral("r")).attribute(QStringLiteral("a")), QStringLiteral("\u00e9\u4e2d"));
            } else {
                // A refused load leaves no r element to find.
                EXPECT_FALSE(x.FindNode(QStringLiteral("r")));
            }
        }
    }
    char events[4096];
    // Any open or read of secret.txt during all 28 loads (7 encodings times 4 bodies) would leave
    // an event here. With none, the non-blocking read returns -1.
    EXPECT_LE(read(watcher, events, sizeof events), 0) << "the file named in an entity was opened";
    close(watcher);
}

TEST_F(CXml, RefusesElementsNestedDeeperThanLibxml2sOwnLimit) {
    // Elements nested depth levels deep, with text and a comment beside the innermost.
    const auto nested = [](int depth) {
        // nested(d) gives elements d levels deep: d-1 levels of <a> with the <b> inside them. So
        // 256 levels must load and 257 be refused, both from text and from a file, and 200,000
        // levels are refused as well.
        return QStringLiteral("<a>").repeated(depth - 1) + QStringLiteral("<b>x<!--c--></b>") + QStringLiteral("</a>").repeated(depth - 1);
    };
    const struct {
        int depth;
        bool loads;
    } cases[] = {{3, true}, {256, true}, {257, false}, {200000, false}};
    for (const auto& c : cases) {
        cXML x;
        EXPECT_EQ(x.LoadXMLContent(nested(c.depth)), c.loads) << c.depth;
        // After a refused load, FindNode finds no a, so a refusal leaves no partial tree behind.
        EXPECT_EQ(bool(x.FindNode(QStringLiteral("a"))), c.loads) << c.depth;
        const QString file = folder.file(QStringLiteral("deep.xml"));
        testsupport::WriteFile(file, nested(c.depth));
        EXPECT_EQ(x.LoadXMLFile(file), c.loads) << c.depth;
    }
    // Siblings do not add up: a wide, shallow document loads.
    cXML wide;
    // A thousand sibling pairs under one root still nest only three levels deep.
    EXPECT_TRUE(wide.LoadXMLContent(QStringLiteral("<r>") + QStringLiteral("<a><b/></a>").repeated(1000) + QStringLiteral("</r>")));
}

TEST_F(CXml, ApplyXslTransformsAndReportsABadStyleSheet) {
    cXML doc;
    load(doc, "<DATABASE DatabaseName='shop'><TABLE Name='a&lt;b'/></DATABASE>");
    cXML xsl;
    load(xsl, R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
        <xsl:output method="html"/>
        <xsl:template match="/"><p><xsl:value-of select="DATABASE/@DatabaseName"/>:<xsl:value-of select="DATABASE/TABLE/@Name"/></p></xsl:template>
      </xsl:stylesheet>)");
    // ApplyXSL returns the transform's output as text. The html output escapes again the "<" that
    // was read from "&lt;".
    EXPECT_EQ(doc.ApplyXSL(xsl).trimmed(), QStringLiteral("<p>shop:a&lt;b</p>"));
    cXML notXsl;
    load(notXsl, "<nothing/>");
    // An element that is not a style sheet yields an empty string and the message below, not an
    // error that ends the program.
    EXPECT_EQ(doc.ApplyXSL(notXsl), QString());
    EXPECT_EQ(host->messages(),
              QStringList{QStringLiteral("Please check the xsl that you have chosen to apply. Try again with the default xsl.")});
    // A style sheet may not write files.
    cXML writer;
    load(writer, R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
        xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
        <xsl:template match="/"><exsl:document href="pwned.txt">x</exsl:document></xsl:template></xsl:stylesheet>)");
    // exsl:document would create pwned.txt relative to the current folder, and the file must not
    // appear.
    doc.ApplyXSL(writer);
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned.txt")));
}

// What a style sheet includes or reads with document() is parsed as every other file:
// one with a document type declaration is refused, and the file its entity names is
// never read.
TEST_F(CXml, AStyleSheetCannotBringInADocumentType) {
    const QString secret = folder.file(QStringLiteral("secret.txt"));
    testsupport::WriteFile(secret, QStringLiteral("TOPSECRET"));
    // Both files below start with this declaration, whose entity names secret.txt.
    const QString hostile = QStringLiteral("<!DOCTYPE r [<!ENTITY x SYSTEM \"file://%1\">]>").arg(secret);
    testsupport::WriteFile(folder.file(QStringLiteral("part.xsl")),
                           hostile + QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                                    "<xsl:template match=\"/\"><p>&x;</p></xsl:template></xsl:stylesheet>"));
    testsupport::WriteFile(folder.file(QStringLiteral("data.xml")), hostile + QStringLiteral("<r>&x;</r>"));
    // xsl:include reaches part.xsl through a file URL and document() reaches data.xml through a
    // plain path; both files carry the declaration above.
    const struct {
        const char* name;
        QString sheet;
    } cases[] = {
        {"xsl:include", QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                       "<xsl:include href=\"%1\"/></xsl:stylesheet>")
                            .arg(QUrl::fromLocalFile(folder.file(QStringLiteral("part.xsl"))).toString())},
        {"document()", QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                      "<xsl:template match=\"/\"><p><xsl:value-of select=\"document('%1')\"/></p></xsl:template>"
                                      "</xsl:stylesheet>")
                           .arg(folder.file(QStringLiteral("data.xml")))},
    };
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, QFile::encodeName(secret).constData(), IN_OPEN | IN_ACCESS), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cXML doc;
        load(doc, "<DATABASE/>");
        cXML xsl;
        ASSERT_TRUE(xsl.LoadXMLContent(c.sheet));
        // Either the include or document() fails, or it yields text without the secret. The
        // inotify read after the loop checks that the file was never opened.
        EXPECT_FALSE(doc.ApplyXSL(xsl).contains(QStringLiteral("TOPSECRET")));
    }
    char events[4096];
    EXPECT_LE(read(watcher, events, sizeof events), 0) << "the file named in an entity was opened";
    close(watcher);
}

// Positional paths are walked with remembered positions; removing or moving a node must
// not leave a stale position behind.
TEST_F(CXml, PositionsStayRightAfterNodesAreRemovedOrMoved) {
    cXML x;
    x.InitXMLFile(QStringLiteral("DATABASE"), {});
    // Builds six tables, t0 to t5, each given its column by index t, which is the table just
    // appended.
    for (int t = 0; t < 6; ++t) {
        x.CreateElement(QStringLiteral("TABLE"), {QStringLiteral("Name=t%1").arg(t)});
        ASSERT_TRUE(x.AppendChild(QStringLiteral("DATABASE"), 0));
        x.CreateElement(QStringLiteral("COLUMN"), {QStringLiteral("Name=c%1").arg(t)});
        ASSERT_TRUE(x.AppendChild(QStringLiteral("DATABASE/TABLE"), t));
    }
    const auto name = [&](const QString& path) { return x.FindNode(path).attribute(QStringLiteral("Name")); };
    EXPECT_EQ(name(QStringLiteral("DATABASE/TABLE[4]")), QStringLiteral("t4"));
    EXPECT_EQ(name(QStringLiteral("/DATABASE/TABLE[5]/COLUMN[0]")), QStringLiteral("c5"));
    // Removing TABLE[1] (t1) shifts each later table down by one: TABLE[4] is now t5 and TABLE[1]
    // is t2.
    EXPECT_EQ(x.RemoveXPath(QStringLiteral("DATABASE"), QStringLiteral("TABLE[1]")).contains(QStringLiteral("t1")), true);
    EXPECT_EQ(name(QStringLiteral("DATABASE/TABLE[4]")), QStringLiteral("t5"));
    EXPECT_EQ(name(QStringLiteral("DATABASE/TABLE[1]")), QStringLiteral("t2"));
    // Moving a node (appending it again elsewhere) shifts the ones after it.
    x.CreateElement(QStringLiteral("VIEW"), {QStringLiteral("Name=v")});
    // The second AppendChild appends the same VIEW again, under TABLE[3] (now t4), which moves it
    // out of the first table.
    x.AppendChild(QStringLiteral("DATABASE/TABLE"), 0);
    EXPECT_EQ(name(QStringLiteral("DATABASE/TABLE[0]/VIEW[0]")), QStringLiteral("v"));
    x.AppendChild(QStringLiteral("DATABASE/TABLE"), 3);
    EXPECT_TRUE(x.FindNode(QStringLiteral("DATABASE/TABLE[0]/VIEW[0]")).isNull());
    EXPECT_EQ(name(QStringLiteral("DATABASE/TABLE[3]/VIEW[0]")), QStringLiteral("v"));
    // Five tables remain, each with its one column; an index past the last table matches nothing.
    EXPECT_EQ(x.GetNodes(QStringLiteral("DATABASE/TABLE/COLUMN")).size(), 5);
    EXPECT_EQ(x.GetNodes(QStringLiteral("DATABASE/TABLE[9]/COLUMN")).size(), 0);
}

// Characters XML cannot hold are stored as _xHHHH_ with four upper-case hex digits, in attributes
// and in CDATA, and XmlOriginalText turns the stored text back. Tab, line feed and carriage return
// stay as they are. XmlOriginalText leaves _x0041_, the escape form of a legal character, as
// typed.
TEST_F(CXml, XmlIllegalCharactersAreWrittenVisiblyAndReadBackReversibly) {
    const struct {
        QString name;
        QString stored;  // as the document holds it and the tree shows it
    } cases[] = {
        {QStringLiteral("a") + QChar(0x01) + QStringLiteral("b"), QStringLiteral("a_x0001_b")},
        {QString(QChar(0x08)) + QChar(0x0B) + QChar(0x0C) + QChar(0x1F), QStringLiteral("_x0008__x000B__x000C__x001F_")},
        {QStringLiteral("z") + QChar(0xFFFE) + QChar(0xFFFF), QStringLiteral("z_xFFFE__xFFFF_")},
        {QString(QChar(0)) + QStringLiteral("nul"), QStringLiteral("_x0000_nul")},
        // Tab, line feed and carriage return are legal and stay; a legal "_x0041_" stays as typed.
        {QStringLiteral("t\tl\nc\r_x0041_"), QStringLiteral("t\tl\nc\r_x0041_")},
    };
    for (const auto& c : cases) {
        cXML x;
        x.InitXMLFile(QStringLiteral("DATABASE"), {QStringLiteral("Name=") + c.name});
        XmlNode table = x.CreateElement(QStringLiteral("TABLE"), {QStringLiteral("Name=") + c.name});
        ASSERT_TRUE(x.AppendChild(QStringLiteral("DATABASE"), 0));
        // The same value goes in through the creation list, through setAttribute and inside CDATA,
        // so each way of writing it is checked.
        table.setAttribute(QStringLiteral("Description"), c.name);
        x.CreateCDataElement(QStringLiteral("select '") + c.name + QStringLiteral("'"));
        x.AppendCDataElement(QStringLiteral("DATABASE/TABLE"), 0);

        cXML back;
        // Reading the content back must succeed, which it would not if a raw illegal character had
        // reached the text.
        ASSERT_TRUE(back.LoadXMLContent(x.GetXMLContent())) << c.stored.toStdString();
        const XmlNode read = back.FindNode(QStringLiteral("DATABASE/TABLE"));
        for (const char* attribute : {"Name", "Description"}) {
            EXPECT_EQ(read.attribute(QLatin1String(attribute)), c.stored);
            EXPECT_EQ(XmlOriginalText(read.attribute(QLatin1String(attribute))), c.name);
        }
        // XML reads a carriage return in text as a line feed.
        EXPECT_EQ(XmlOriginalText(read.text()), QStringLiteral("select '") + QString(c.name).replace(QLatin1Char('\r'), QLatin1Char('\n')) +
                                                    QStringLiteral("'"));
        // A saved file holds the same text and reads back as well.
        x.CreateXMLFile(folder.file(QStringLiteral("hostile.xml")));
        // CreateXMLFile writes exactly the bytes GetXMLContent returns.
        EXPECT_EQ(ReadFileBytes(folder.file(QStringLiteral("hostile.xml"))), x.GetXMLContent().toUtf8());
        cXML file;
        EXPECT_TRUE(file.LoadXMLFile(folder.file(QStringLiteral("hostile.xml"))));
    }
    // None of the cases reported an error.
    EXPECT_FALSE(bGlobal::gErrorOccurred);
}

TEST_F(CXml, DocumentsOverTenMegabytesReadBack) {
    // A 12 MB view text, and 20,003 elements.
    cXML x;
    x.InitXMLFile(QStringLiteral("DATABASE"), {QStringLiteral("Name=big")});
    x.CreateElement(QStringLiteral("VIEW"), {QStringLiteral("Name=v")});
    x.AppendChild(QStringLiteral("DATABASE"), 0);
    // The view text is 393,216 copies of a 31-character line, 12,189,696 characters. With the
    // 20,003 table elements, the whole text passes the 12,582,912 characters ASSERT_GT asks for.
    x.CreateCDataElement(QStringLiteral("select 1 as x from t union all\n").repeated(12 * 1024 * 1024 / 32));
    x.AppendCDataElement(QStringLiteral("DATABASE/VIEW"), 0);
    for (int i = 0; i < 20003; ++i) {
        x.CreateElement(QStringLiteral("TABLE"), {QStringLiteral("Name=t") + QString::number(i)});
        x.AppendChild(QStringLiteral("DATABASE"), 0);
    }
    const QString text = x.GetXMLContent();
    ASSERT_GT(text.size(), 12 * 1024 * 1024);
    x.WriteXMLFile(folder.file(QStringLiteral("big.xml")));
    // Uses EXPECT_TRUE on the comparison rather than EXPECT_EQ, so a failure does not print both
    // byte arrays.
    EXPECT_TRUE(ReadFileBytes(folder.file(QStringLiteral("big.xml"))) == text.toUtf8());
    cXML back;
    ASSERT_TRUE(back.LoadXMLContent(text));
    EXPECT_EQ(back.GetNodes(QStringLiteral("DATABASE/TABLE")).size(), 20003);
    EXPECT_EQ(back.FindNode(QStringLiteral("DATABASE/VIEW")).text().size(), x.FindNode(QStringLiteral("DATABASE/VIEW")).text().size());
}

// A file that cannot be written whole (the disk fills up half way) is left as it was.
TEST_F(CXml, AWriteThatFailsHalfWayLeavesTheFileAsItWas) {
    cXML x;
    x.InitXMLFile(QStringLiteral("DATABASE"), {QStringLiteral("Name=big")});
    // 20,000 tables make the written text larger than the 100 KiB the write call lets through.
    for (int i = 0; i < 20000; ++i) {
        x.CreateElement(QStringLiteral("TABLE"), {QStringLiteral("Name=t") + QString::number(i)});
        x.AppendChild(QStringLiteral("DATABASE"), 0);
    }
    const QString file = folder.file(QStringLiteral("kept.xml"));
    testsupport::WriteFile(file, QStringLiteral("<DATABASE Name=\"before\"/>"));
    size_t written = 0;
    // Replaces the write call WriteXMLFile uses. Writes pass until more than 100 KiB have gone
    // through, counting the call that crosses that mark; the next one fails with ENOSPC, as on a
    // full disk.
    SetWriteCallForTesting([&](int fd, const void* data, size_t size) -> ssize_t {
        if (written > 100 * 1024) {
            errno = ENOSPC;
            return -1;
        }
        written += size;
        return ::write(fd, data, size);
    });
    long number = 0;
    try {
        x.WriteXMLFile(file);
    } catch (const platform::RuntimeError& e) {
        number = e.number();
    }
    // Reset before the checks, so later writes in this process use the real write call.
    SetWriteCallForTesting({});
    // ENOSPC surfaces as a RuntimeError numbered platform::err::DiskFull.
    EXPECT_EQ(number, platform::err::DiskFull);
    EXPECT_EQ(testsupport::ReadFile(file), QStringLiteral("<DATABASE Name=\"before\"/>"));
    // No other file starting with "kept.xml" is left in the folder, so whatever the failed write
    // produced was removed.
    EXPECT_EQ(QDir(folder.file(QString())).entryList({QStringLiteral("kept.xml*")}, QDir::Files), QStringList{QStringLiteral("kept.xml")});
}

TEST_F(CXml, HandlesIntoARemovedSubtreeStayReadable) {
    cXML x;
    load(x, "<ROOT><GROUP Name=\"g\"><ITEM Name=\"a\"><LEAF Name=\"deep\"/></ITEM></GROUP><GROUP Name=\"h\"/></ROOT>");
    const XmlNode item = x.FindNode(QStringLiteral("ROOT/GROUP[0]/ITEM[0]"));
    const XmlNode leaf = x.FindNode(QStringLiteral("ROOT/GROUP[0]/ITEM[0]/LEAF[0]"));
    ASSERT_TRUE(item && leaf);
    // Detaches the group with item and leaf inside it while the handles are still held.
    x.RemoveXPath(QStringLiteral("ROOT"), QStringLiteral("GROUP[0]"));
    // The handles still read their (now detached) nodes; under a memory checker this
    // is where a freed subtree would show.
    EXPECT_TRUE(item.isElement());
    EXPECT_EQ(leaf.attribute(QStringLiteral("Name")), QStringLiteral("deep"));
    // The detached group g is still item's parent, and it has no parent of its own.
    EXPECT_EQ(item.parentNode().attribute(QStringLiteral("Name")), QStringLiteral("g"));
    EXPECT_FALSE(item.parentNode().parentNode());
    EXPECT_EQ(x.GetNodes(QStringLiteral("ROOT/GROUP")).size(), 1);

    // A clone that is never placed, and one placed after its source was removed, are
    // freed with the document (no leak, no double free).
    XmlNode root = x.DocumentElement();
    (void)root.cloneNode(true);
    // Besides the root clone left unplaced above, a clone of the detached item and the detached
    // leaf itself are appended to the root; each then appears once as a direct child.
    root.appendChild(item.cloneNode(true));
    root.appendChild(leaf);
    EXPECT_EQ(x.GetNodes(QStringLiteral("ROOT/ITEM")).size(), 1);
    EXPECT_EQ(x.GetNodes(QStringLiteral("ROOT/LEAF")).size(), 1);
}

// Each thread builds, queries, changes and frees documents of its own while the
// others do the same: what the wrapper keeps beside a document (position hints,
// detached nodes) belongs to that document, so no thread touches another's.
TEST_F(CXml, DocumentsOnSeveralThreadsAtOnceKeepApart) {
    // 4 threads each build 300 documents of 30 tables.
    constexpr int kThreads = 4, kDocuments = 300, kTables = 30;
    std::atomic<int> wrong{0};
    const auto work = [&] {
        for (int d = 0; d < kDocuments; ++d) {
            cXML x;
            x.InitXMLFile(QStringLiteral("DATABASE"), {});
            for (int t = 0; t < kTables; ++t) {
                x.NewElement(QStringLiteral("TABLE"), {{"Name", QString::number(t)}});
                // Each table goes under the root, and its column goes under the table just
                // appended, at index t.
                if (!x.AppendChild(QStringLiteral("DATABASE"), 0)) ++wrong;
                x.NewElement(QStringLiteral("COLUMN"), {{"Name", QStringLiteral("c")}});
                if (!x.AppendChild(QStringLiteral("DATABASE/TABLE"), t)) ++wrong;
            }
            (void)x.CreateElement(QStringLiteral("UNPLACED"));  // kept until the document goes
            // Removing from the highest index down (t = 29, 26, ..., 2) means no removal shifts a
            // table still to be checked. Ten removals leave 20 tables, which equals kTables -
            // kTables / 3.
            for (int t = kTables - 1; t >= 0; t -= 3) {
                if (x.FindNode(QStringLiteral("DATABASE/TABLE[%1]").arg(t)).attribute(QStringLiteral("Name")) != QString::number(t))
                    ++wrong;
                if (x.RemoveXPath(QStringLiteral("DATABASE"), QStringLiteral("TABLE[%1]").arg(t)).isEmpty()) ++wrong;
            }
            if (x.GetNodes(QStringLiteral("DATABASE/TABLE")).size() != kTables - kTables / 3) ++wrong;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    // wrong is atomic because every thread adds to it.
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_FALSE(bGlobal::gErrorOccurred);
}

// Short attribute values are kept inside their text node; every way of reading,
// changing, copying, removing and transforming them must see the same values as long
// ones (15 and 16 bytes sit either side of the limit; "ä" is two bytes; texts under 64
// characters are converted without a heap copy).
TEST_F(CXml, ShortAndLongAttributeValuesReadChangeCopyAndTransformAlike) {
    // Worked sizes: "fifteen-bytes-x" is 15 bytes and "sixteen-bytes-xx" is 16. Seven "ä" make 14
    // bytes and eight make 16. 63 and 64 characters sit either side of the conversion limit, and
    // 62 "z" plus an "ä" make 63 characters in 64 bytes.
    const QStringList values = {QStringLiteral("1"), QStringLiteral("fifteen-bytes-x"), QStringLiteral("sixteen-bytes-xx"),
                                QStringLiteral("äääääää"), QStringLiteral("ääääääää"), QStringLiteral("a<b&\"c\""),
                                QStringLiteral("a much longer value than any pointer pair holds"), QString(63, QLatin1Char('x')),
                                QString(64, QLatin1Char('y')), QString(62, QLatin1Char('z')) + QStringLiteral("ä")};
    cXML x;
    x.InitXMLFile(QStringLiteral("DATABASE"), {});
    for (const QString& v : values) {
        // Each column also gets an empty attribute. Name comes first, which attributes().first()
        // below relies on.
        x.CreateElement(QStringLiteral("COLUMN"), {QStringLiteral("Name=") + v, QStringLiteral("Empty=")});
        ASSERT_TRUE(x.AppendChild(QStringLiteral("DATABASE"), 0));
    }
    const XmlNodeList columns = x.GetNodes(QStringLiteral("DATABASE/COLUMN"));
    ASSERT_EQ(columns.size(), values.size());
    cXML copy;
    copy.InitXMLFile(QStringLiteral("COPY"), {});
    for (qsizetype i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].toStdString());
        XmlNode c = columns[i];
        EXPECT_EQ(c.attribute(QStringLiteral("Name")), values[i]);
        EXPECT_EQ(c.attributes().first().second, values[i]);
        // Finding by value must return the very node c. No value holds a single quote, so each
        // fits in the quoted literal.
        EXPECT_EQ(x.FindNode(QStringLiteral("DATABASE/COLUMN[@Name $eq$ '%1']").arg(values[i])), c);
        // The copies are checked only after the loop below changes every original, which shows the
        // nodes in copy are separate.
        copy.DocumentElement().appendChild(c);  // another document: copied in
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        XmlNode c = columns[i];
        // Each value is replaced by the next in the list, so short values turn long and long ones
        // turn short.
        c.setAttribute(QStringLiteral("Name"), values[(i + 1) % values.size()]);
        EXPECT_EQ(c.attribute(QStringLiteral("Name")), values[(i + 1) % values.size()]);
    }
    const XmlNodeList copied = copy.GetNodes(QStringLiteral("COPY/COLUMN"));
    ASSERT_EQ(copied.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) EXPECT_EQ(copied[i].attribute(QStringLiteral("Name")), values[i]);

    // Written out and read back, and seen by a style sheet, in document order.
    cXML reread;
    ASSERT_TRUE(reread.LoadXMLContent(copy.GetXMLContent()));
    cXML xsl;
    load(xsl, R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
        <xsl:output method="text"/>
        <xsl:template match="/"><xsl:for-each select="COPY/COLUMN"><xsl:value-of select="@Name"/>|</xsl:for-each></xsl:template>
      </xsl:stylesheet>)");
    // Both the reparsed text and the copy itself go through the style sheet, which must see the
    // values in document order, each followed by "|".
    EXPECT_EQ(reread.ApplyXSL(xsl), values.join(QLatin1Char('|')) + QLatin1Char('|'));
    EXPECT_EQ(copy.ApplyXSL(xsl), values.join(QLatin1Char('|')) + QLatin1Char('|'));

    // Removing the attributes and the elements frees what they hold (the sanitizer
    // build reads this).
    for (XmlNode c : copied) c.removeAttribute(QStringLiteral("Name"));
    EXPECT_FALSE(copied.first().hasAttribute(QStringLiteral("Name")));
    // x still holds all its renamed columns; only the first is removed.
    x.RemoveXPath(QStringLiteral("DATABASE"), QStringLiteral("COLUMN[0]"));
    EXPECT_EQ(x.GetNodes(QStringLiteral("DATABASE/COLUMN")).size(), values.size() - 1);
}
