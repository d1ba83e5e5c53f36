// The HTML report generator with the installed style sheets and templates.

#include "ReportFixture.h"

#include "reports/bXMLSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <libxml/HTMLparser.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace bGlobal;
using namespace reporttest;
using namespace Qt::StringLiterals;
using bXMLSupport::SaveAsHTML;

namespace {

using Reports = ReportTest;

// One entry of an index list as the tests compare it: the entry's element name with its Name and
// Link attributes. The defaulted equality compares all three members, so EXPECT_EQ on whole lists
// of entries checks order and content together.
struct Entry {
    QString element, name, link;
    bool operator==(const Entry&) const = default;
};
// gtest finds this overload by argument-dependent lookup, so a failed comparison prints an entry
// as "TABLE Customers -> shop1To5.html#Customers" instead of raw bytes.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << qPrintable(e.element) << " " << qPrintable(e.name) << " -> " << qPrintable(e.link);
}

// The lists of an index document: list name -> (Count, entries).
struct IndexList {
    QString name;
    // Keeps -1 only when an IndexList is built without ReadIndex; ReadIndex always sets it from
    // toInt, which gives 0 for a missing or non-numeric Count.
    int count = -1;
    QList<Entry> entries;
};
// Walks the document element's child elements in document order, one IndexList per list element,
// and gathers each list's child elements as entries in the same order. It does not check the list
// names; callers compare them against kListNames by position.
QList<IndexList> ReadIndex(cXML& index) {
    QList<IndexList> lists;
    for (const XmlNode& list : index.DocumentElement().childElements()) {
        // A list without a Count attribute reads as 0 here, so a missing attribute and an empty
        // list look the same to the tests.
        IndexList l{list.nodeName(), list.attribute(QStringLiteral("Count")).toInt(), {}};
        for (const XmlNode& e : list.childElements())
            l.entries.append({e.nodeName(), e.attribute(QStringLiteral("Name")), e.attribute(QStringLiteral("Link"))});
        lists.append(l);
    }
    return lists;
}

// The five list element names in the order the index document must give them; PagingCase::counts
// and the lists[i] checks index into this order.
const QStringList kListNames = {QStringLiteral("TABLESLIST"), QStringLiteral("VIEWSLIST"),
                                QStringLiteral("STOREDPROCEDURESLIST"), QStringLiteral("TRIGGERSLIST"),
                                QStringLiteral("INDEXESLIST")};

// Every link of a page that stays in the report: the target file (in the report's
// folder) and the fragment, both as a browser reads them.
struct Link {
    QString file;
    QString fragment;
};
// Splits each href at its first '#'. The file part is percent-decoded so it matches a file name on
// disk ("shop%20report.html#Customers" gives file "shop report.html", fragment "Customers"). An
// empty file part, as in "#morv:contents", means the page itself. Every href is taken as local;
// nothing filters out other schemes.
QList<Link> LocalLinks(const HtmlPage& page, const QString& ownFile) {
    QList<Link> out;
    for (const QString& href : page.hrefs) {
        // Only the first '#' splits; any later '#' stays in the fragment.
        const qsizetype hash = href.indexOf(QLatin1Char('#'));
        const QString file = QUrl::fromPercentEncoding((hash < 0 ? href : href.left(hash)).toUtf8());
        // Without '#' the fragment is a null string, which Resolves accepts as a link to the file
        // itself.
        out.append({file.isEmpty() ? ownFile : file, hash < 0 ? QString() : href.mid(hash + 1)});
    }
    return out;
}

// A fragment finds an element whose id is the fragment as written, or decoded.
bool Resolves(const HtmlPage& page, const QString& fragment) {
    // An empty fragment always resolves. Otherwise the id is tried exactly as written and then
    // once percent-decoded, so "Order%20Details" finds an element with id "Order%20Details" or
    // "Order Details".
    return fragment.isEmpty() || page.ids.contains(fragment) ||
           page.ids.contains(QUrl::fromPercentEncoding(fragment.toUtf8()));
}

// Checks that every link of every page in a report folder reaches a file of the
// folder and an element of that file.
void ExpectLinksResolve(const QString& folder, bool anyLinks = true) {
    // Each HTML file of the folder is parsed once and keyed by its name relative to the folder,
    // which is also the form LocalLinks gives for a target file.
    QHash<QString, HtmlPage> pages;
    for (const QString& name : HtmlFiles(folder)) pages.insert(name, ParseHtml(testsupport::ReadFile(folder + name)));
    int checked = 0;
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        for (const Link& link : LocalLinks(it.value(), it.key())) {
            // ASSERT leaves this helper at the first link to a file that is not in the report. It
            // has to come before pages[link.file], which on a missing key would insert an empty
            // page and report a misleading fragment failure.
            ASSERT_TRUE(pages.contains(link.file)) << qPrintable(it.key()) << " links to missing " << qPrintable(link.file);
            EXPECT_TRUE(Resolves(pages[link.file], link.fragment))
                << qPrintable(it.key()) << " links to " << qPrintable(link.file) << "#" << qPrintable(link.fragment);
            ++checked;
        }
    }
    // With anyLinks false, as for a split report with no object pages, the helper demands that no
    // link was found at all; otherwise it demands at least one.
    EXPECT_EQ(checked > 0, anyLinks);
}

}  // namespace

// ---- split reports ------------------------------------------------------------------

struct PagingCase {
    // Names the case in test output and, with spaces made underscores, in the test name.
    const char* what;
    // Structure paths passed to Unreport before saving, so those objects are left out of the
    // report.
    QStringList unreport;
    // Stored into gObjectsPerPage; the cases use 0 to 12.
    int perPage;
    // Base names of the expected page files, without ".html"; index.html is added by the test.
    QStringList pages;
    QList<int> counts;  // in list order: tables, views, procedures, triggers, indexes
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.what; }

// Combines the report fixture with gtest's parameter access so each PagingCase runs against a
// fresh fixture.
class Paging : public ReportTest, public ::testing::WithParamInterface<PagingCase> {};

// Loads the shop structure, applies the case's exclusions and page size, saves a split report,
// then checks the page files, the copied assets, the index document's root attributes and list
// counts, and that every link resolves.
TEST_P(Paging, PagesAndIndexFollowTheObjectsPerPage) {
    const PagingCase& c = GetParam();
    LoadStructure(QStringLiteral("shop.xml"));
    for (const QString& pattern : c.unreport) Unreport(pattern);
    gObjectsPerPage = qint16(c.perPage);
    const QString out = Out(QStringLiteral("split"));

    // The second argument true asks for a split report into a folder; the one-page tests pass
    // false with a file path.
    ASSERT_TRUE(SaveAsHTML(out, true));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char(',')));
    EXPECT_TRUE(host->messages().isEmpty()) << qPrintable(host->messages().join(QLatin1Char(',')));

    // The expected names are completed and sorted to match the sorted list HtmlFiles gives, as
    // also seen in the list compared in the links test.
    QStringList expected = c.pages;
    for (QString& p : expected) p += QStringLiteral(".html");
    expected << QStringLiteral("index.html");
    expected.sort();
    EXPECT_EQ(HtmlFiles(out), expected);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("images/morvalex.svg")));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("styles/Professional yellow.css")));

    cXML index;
    ASSERT_TRUE(index.LoadXMLFile(out + QStringLiteral("index.xml")));
    const XmlNode root = index.DocumentElement();
    EXPECT_EQ(root.nodeName(), QStringLiteral("DATABASEINDEX"));
    EXPECT_EQ(root.attribute(QStringLiteral("Name")), QStringLiteral("shop"));
    EXPECT_EQ(root.attribute(QStringLiteral("ServerName")), QStringLiteral("127.0.0.1"));
    // ReportDate changes every run, so only its presence is checked.
    EXPECT_FALSE(root.attribute(QStringLiteral("ReportDate")).isEmpty());
    const QList<IndexList> lists = ReadIndex(index);
    // All five lists must be present even when empty, as in the "no object makes no page" case
    // where every count is 0.
    ASSERT_EQ(lists.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lists[i].name, kListNames[i]);
        EXPECT_EQ(lists[i].count, c.counts[i]) << qPrintable(lists[i].name);
        // The Count attribute and the number of entries are checked separately, so a list whose
        // count disagrees with its contents fails.
        EXPECT_EQ(lists[i].entries.size(), c.counts[i]) << qPrintable(lists[i].name);
    }
    // A split report without object pages has an index page with no links to check.
    ExpectLinksResolve(out, !c.pages.isEmpty());
}

// The shop structure reports 3+2+1+2+4 = 12 objects, so five per page gives pages 1-5, 6-10 and
// 11-12. Dropping the procedure and the first view leaves 3+1+0+2+4 = 10, exactly two pages.
// Excluding every kind leaves no page. Twelve per page gives one page. A page size of 0 falls back
// to five per page, giving the same three pages as the first case.
INSTANTIATE_TEST_SUITE_P(
    Reports, Paging,
    ::testing::Values(
        PagingCase{"twelve objects in pages of five", {}, 5, {u"shop1To5"_s, u"shop6To10"_s, u"shop11To12"_s}, {3, 2, 1, 2, 4}},
        PagingCase{"ten objects make exactly two pages",
                   {u"DATABASE/STOREDPROCEDURE"_s, u"DATABASE/VIEW[1]"_s}, 5, {u"shop1To5"_s, u"shop6To10"_s}, {3, 1, 0, 2, 4}},
        PagingCase{"no object makes no page",
                   {u"DATABASE/TABLE"_s, u"DATABASE/TABLE/INDEX"_s, u"DATABASE/TABLE/TRIGGER"_s, u"DATABASE/VIEW"_s,
                    u"DATABASE/STOREDPROCEDURE"_s},
                   5, {}, {0, 0, 0, 0, 0}},
        PagingCase{"all objects on one page", {}, 12, {u"shop1To12"_s}, {3, 2, 1, 2, 4}},
        PagingCase{"a setting below one pages by five", {}, 0, {u"shop1To5"_s, u"shop6To10"_s, u"shop11To12"_s}, {3, 2, 1, 2, 4}}),
    [](const auto& testInfo) {
        // gtest accepts only letters, digits and underscores in parameter names, so the spaces of
        // the description become underscores.
        QString name = QString::fromLatin1(testInfo.param.what);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

// With the default page size the report splits into three pages. The expected links place
// Customers, Orders, Order Details and Customers' two indexes on the first page; the other two
// indexes, both triggers and OpenOrders on the second; and BigCustomers and place_order on the
// third.
TEST_F(Reports, SplitIndexLinksEveryObjectToItsPage) {
    LoadStructure(QStringLiteral("shop.xml"));
    const QString out = Out(QStringLiteral("split"));
    ASSERT_TRUE(SaveAsHTML(out, true));

    cXML index;
    ASSERT_TRUE(index.LoadXMLFile(out + QStringLiteral("index.xml")));
    const QList<IndexList> lists = ReadIndex(index);
    ASSERT_EQ(lists.size(), 5);
    // Each link is a page file plus '#' and an anchor; these prefixes keep the expected entries
    // short.
    const QString p1 = QStringLiteral("shop1To5.html#"), p2 = QStringLiteral("shop6To10.html#"),
                  p3 = QStringLiteral("shop11To12.html#");
    // A table's anchor is its name percent-encoded ("Order Details" becomes "Order%20Details").
    // Other kinds prefix theirs with "view:" or "procedure:", and triggers and indexes also take
    // their table's name, as in "index:Order%20Details/pk_details".
    EXPECT_EQ(lists[0].entries, (QList<Entry>{{u"TABLE"_s, u"Customers"_s, p1 + u"Customers"_s},
                                              {u"TABLE"_s, u"Orders"_s, p1 + u"Orders"_s},
                                              {u"TABLE"_s, u"Order Details"_s, p1 + u"Order%20Details"_s}}));
    EXPECT_EQ(lists[1].entries, (QList<Entry>{{u"VIEW"_s, u"OpenOrders"_s, p2 + u"view:OpenOrders"_s},
                                              {u"VIEW"_s, u"BigCustomers"_s, p3 + u"view:BigCustomers"_s}}));
    EXPECT_EQ(lists[2].entries, (QList<Entry>{{u"STOREDPROCEDURE"_s, u"place_order"_s, p3 + u"procedure:place_order"_s}}));
    EXPECT_EQ(lists[3].entries,
              (QList<Entry>{{u"TRIGGER"_s, u"trg_orders_stamp"_s, p2 + u"trigger:Orders/trg_orders_stamp"_s},
                            {u"TRIGGER"_s, u"trg_details_check"_s, p2 + u"trigger:Order%20Details/trg_details_check"_s}}));
    EXPECT_EQ(lists[4].entries,
              (QList<Entry>{{u"INDEX"_s, u"pk_customers"_s, p1 + u"index:Customers/pk_customers"_s},
                            {u"INDEX"_s, u"ix_customers_email"_s, p1 + u"index:Customers/ix_customers_email"_s},
                            {u"INDEX"_s, u"pk_orders"_s, p2 + u"index:Orders/pk_orders"_s},
                            {u"INDEX"_s, u"pk_details"_s, p2 + u"index:Order%20Details/pk_details"_s}}));

    // The first page holds tables and indexes; the second page's trigger and index
    // blocks link to their tables on the first page.
    const QString page1 = testsupport::ReadFile(out + QStringLiteral("shop1To5.html"));
    // Both the table wrapper and the index wrapper appear on the first page, so indexes share a
    // page with tables when the numbering puts them there.
    EXPECT_TRUE(page1.contains(QLatin1String("<morvtables ")) && page1.contains(QLatin1String("<morvindexes ")));
    const QString page2 = testsupport::ReadFile(out + QStringLiteral("shop6To10.html"));
    // A table referenced from another page must be linked through that page's file; a bare
    // "#Orders" on page two would point at nothing.
    EXPECT_TRUE(page2.contains(QLatin1String("href=\"shop1To5.html#Orders\"")));
    EXPECT_TRUE(page2.contains(QLatin1String("href=\"shop1To5.html#Order%20Details\"")));
    EXPECT_FALSE(page2.contains(QLatin1String("href=\"#Orders\"")));

    // The ReportDate value is replaced with a fixed text before comparing with the golden copy, so
    // the file compares equal on every run.
    ExpectGolden(QStringLiteral("split-index.xml"),
                 testsupport::ReadFile(out + QStringLiteral("index.xml"))
                     .replace(QRegularExpression(QStringLiteral("ReportDate=\"[^\"]*\"")), QStringLiteral("ReportDate=\"DATE\"")));
    // WithoutDate does the same for the generated-on date in the HTML index page.
    ExpectGolden(QStringLiteral("split-index.html"), WithoutDate(testsupport::ReadFile(out + QStringLiteral("index.html"))));
    ExpectGolden(QStringLiteral("split-shop6To10.html"), page2);
}

// Setting gReportNameSpace and its URI must add the matching xmlns declaration to index.xml. The
// text is then parsed from memory to show the declared document still loads, with the default page
// size giving three pages plus index.html.
TEST_F(Reports, TheReportNamespaceIsDeclaredOnTheIndexDocument) {
    LoadStructure(QStringLiteral("shop.xml"));
    gReportNameSpace = QStringLiteral("morv");
    gReportNameSpaceURI = QStringLiteral("urn:example:morvalex");
    const QString out = Out(QStringLiteral("namespace"));
    ASSERT_TRUE(SaveAsHTML(out, true));
    const QString text = testsupport::ReadFile(out + QStringLiteral("index.xml"));
    EXPECT_TRUE(text.contains(QLatin1String("xmlns:morv=\"urn:example:morvalex\""))) << qPrintable(text.left(300));
    cXML index;
    ASSERT_TRUE(index.LoadXMLContent(text));
    const QList<IndexList> lists = ReadIndex(index);
    ASSERT_EQ(lists.size(), 5);
    EXPECT_EQ(lists[0].count, 3);
    EXPECT_EQ(lists[4].count, 4);
    EXPECT_EQ(HtmlFiles(out).size(), 4);
}

// A style sheet that keeps to the bare contract (wrappers with Number and Name, the
// table's name as its anchor) and puts a table link into a trigger and into a view.
TEST_F(Reports, TableLinksChangeOnTriggerPagesAndViewPagesStayAsWritten) {
    // links.xsl keeps only the bare wrapper contract and writes table links into a trigger and a
    // view; one object per page gives each object its own file.
    LoadStructure(QStringLiteral("shop.xml"));
    gReportXSLFile = DataFile(QStringLiteral("links.xsl"));
    // Points at a style sheet that is never created, so the index page is built without one.
    gIndexXSLFile = folder.file(QStringLiteral("styles/none.xsl"));  // missing: the index is empty
    gObjectsPerPage = 1;
    const QString out = Out(QStringLiteral("links"));
    ASSERT_TRUE(SaveAsHTML(out, true));
    EXPECT_TRUE(errors.isEmpty());

    // The expected names are in the same sorted order HtmlFiles returns, which puts
    // "shop101To101.html" before "shop1To1.html".
    EXPECT_EQ(HtmlFiles(out), (QStringList{u"index.html"_s, u"shop101To101.html"_s, u"shop102To102.html"_s, u"shop1To1.html"_s,
                                           u"shop2To2.html"_s, u"shop3To3.html"_s, u"shop4To4.html"_s, u"shop5To5.html"_s}));
    const QString trigger = testsupport::ReadFile(out + QStringLiteral("shop4To4.html"));
    // On a trigger's page a link to a table is rewritten to the table's page file; on a view's
    // page the link stays exactly as the style sheet wrote it.
    EXPECT_TRUE(trigger.contains(QLatin1String("<a href=\"shop1To1.html#Customers\">"))) << qPrintable(trigger);
    const QString view = testsupport::ReadFile(out + QStringLiteral("shop101To101.html"));
    EXPECT_TRUE(view.contains(QLatin1String("<a href=\"#Customers\">"))) << qPrintable(view);

    cXML index;
    ASSERT_TRUE(index.LoadXMLFile(out + QStringLiteral("index.xml")));
    // The index document is still filled even without an index style sheet.
    EXPECT_EQ(ReadIndex(index)[0].entries.first(), (Entry{u"TABLE"_s, u"Customers"_s, u"shop1To1.html#Customers"_s}));
    // Without an index style sheet the index page holds the template only.
    const QString indexPage = testsupport::ReadFile(out + QStringLiteral("index.html"));
    // The report placeholder is removed, and no generated-on line appears, because no index style
    // sheet produced contents.
    EXPECT_FALSE(indexPage.contains(QLatin1String("<!-- Your report here -->")));
    EXPECT_FALSE(indexPage.contains(QLatin1String("Morvalex 4.0 report generated on")));
}

// The printer-friendly style sheet serves both the pages and the index; every page must lack the
// navigation classes and link the printer-friendly CSS.
TEST_F(Reports, PrinterFriendlyPagesCarryNoNavigation) {
    LoadStructure(QStringLiteral("shop.xml"));
    gPrinterFriendly = true;
    gReportXSLFile = gIndexXSLFile = AppPath() + QStringLiteral("/styles/morvpfreport.xsl");
    // The path uses backslashes and a leading separator, and the report must still copy the file
    // to styles/Printer Friendly.css and link it with forward slashes.
    gReportCSSFile = QStringLiteral("\\styles\\Printer Friendly.css");  // either separator, a leading one too
    const QString out = Out(QStringLiteral("pf"));
    ASSERT_TRUE(SaveAsHTML(out, true));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("styles/Printer Friendly.css")));
    for (const QString& name : HtmlFiles(out)) {
        const QString page = testsupport::ReadFile(out + name);
        EXPECT_FALSE(page.contains(QLatin1String("page-nav"))) << qPrintable(name);
        EXPECT_FALSE(page.contains(QLatin1String("to-contents"))) << qPrintable(name);
        EXPECT_TRUE(page.contains(QLatin1String("href=\"styles/Printer Friendly.css\""))) << qPrintable(name);
    }
    ExpectLinksResolve(out);
}

// ---- one-page reports -----------------------------------------------------------------

TEST_F(Reports, SinglePageHoldsContentsThenReportAndLinksToItself) {
    // A one-page report writes a single file at the given path, plus the images and styles folders
    // beside it.
    LoadStructure(QStringLiteral("shop.xml"));
    const QString out = Out(QStringLiteral("single"));
    const QString file = out + QStringLiteral("shop report.html");
    ASSERT_TRUE(SaveAsHTML(file, false));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(host->messages().isEmpty());
    EXPECT_EQ(HtmlFiles(out), QStringList{QStringLiteral("shop report.html")});
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("images/morvalex.svg")));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("styles/Professional yellow.css")));

    // The one-page report builds no index file among its HTML files, so the index document is read
    // from the in-memory oIndexXML; its links name the report file unencoded, as in "shop
    // report.html#Customers".
    ASSERT_TRUE(oIndexXML);
    const QList<IndexList> lists = ReadIndex(*oIndexXML);
    ASSERT_EQ(lists.size(), 5);
    EXPECT_EQ(lists[0].count, 3);
    EXPECT_EQ(lists[0].entries.first(), (Entry{u"TABLE"_s, u"Customers"_s, u"shop report.html#Customers"_s}));
    EXPECT_EQ(lists[4].entries.last(), (Entry{u"INDEX"_s, u"pk_details"_s, u"shop report.html#index:Order%20Details/pk_details"_s}));

    const QString page = testsupport::ReadFile(file);
    // The contents block must come before the report body in the page.
    EXPECT_LT(page.indexOf(QLatin1String("id=\"morv:contents\"")), page.indexOf(QLatin1String("<Br><br><div class=\"report-body\">")));
    // Every template placeholder comment has been replaced.
    EXPECT_FALSE(page.contains(QLatin1String("<!-- Your")));
    EXPECT_FALSE(page.contains(QLatin1String("<!--Your CSS Path-->")));
    EXPECT_TRUE(page.contains(QLatin1String("<link rel=\"stylesheet\" href=\"styles/Professional yellow.css\">")));
    EXPECT_FALSE(page.contains(QLatin1String("Morvalex report style")));  // linked, not inlined
    // These unchosen objects must not appear anywhere in the page.
    for (const char* left : {"AuditLog", "HiddenView", "ix_hidden"}) EXPECT_FALSE(page.contains(QLatin1String(left))) << left;

    const HtmlPage parsed = ParseHtml(page);
    // A one-page report has no index page, so no link may lead to index.html.
    for (const QString& href : parsed.hrefs) EXPECT_FALSE(href.startsWith(QLatin1String("index.html"))) << qPrintable(href);
    EXPECT_TRUE(parsed.hrefs.contains(QStringLiteral("#morv:contents")));
    // In the page the file name is percent-encoded as "shop%20report.html"; LocalLinks decodes it,
    // so the link still resolves to the file on disk.
    EXPECT_TRUE(parsed.hrefs.contains(QStringLiteral("shop%20report.html#Customers")));
    ExpectLinksResolve(out);
    ExpectGolden(QStringLiteral("single.html"), WithoutDate(page));
}

// A connection string of one's own reads no procedures and triggers: the contents say
// "not read" for them, in the one-page and in the split report, and count the kinds
// read, none as 0. The index document marks the lists of the kinds not read.
TEST_F(Reports, KindsTheImportDidNotReadAreNotCountedAsNone) {
    // others.xml records that its import did not read procedures and triggers; the same structure
    // is saved as one page and as a split report.
    LoadStructure(QStringLiteral("others.xml"));
    const QString single = Out(QStringLiteral("single")) + QStringLiteral("till.html");
    ASSERT_TRUE(SaveAsHTML(single, false));
    const QString split = Out(QStringLiteral("split"));
    ASSERT_TRUE(SaveAsHTML(split, true));
    EXPECT_TRUE(errors.isEmpty());
    // Builds the exact count and label spans the contents show, so "not read" and "0" are told
    // apart.
    const auto cell = [](const char* count, const char* what) {
        return QStringLiteral("<span class=\"count\">%1</span><span class=\"what\">%2</span>")
            .arg(QLatin1String(count), QLatin1String(what));
    };
    // The one-page report and the split report's index.html must show the same counts.
    for (const QString& page : {testsupport::ReadFile(single), testsupport::ReadFile(split + QStringLiteral("index.html"))}) {
        EXPECT_TRUE(page.contains(cell("1", "Tables")));
        EXPECT_TRUE(page.contains(cell("0", "Views")));
        EXPECT_TRUE(page.contains(cell("not read", "Stored procedures")));
        EXPECT_TRUE(page.contains(cell("not read", "Triggers")));
        EXPECT_TRUE(page.contains(cell("1", "Indexes")));
    }
    cXML index;
    ASSERT_TRUE(index.LoadXMLFile(split + QStringLiteral("index.xml")));
    QStringList notRead;
    // Only lists carrying NotRead="True" are collected, in document order.
    for (const XmlNode& list : index.DocumentElement().childElements())
        if (list.attribute(QStringLiteral("NotRead")) == QLatin1String("True")) notRead << list.nodeName();
    EXPECT_EQ(notRead, QStringList({u"STOREDPROCEDURESLIST"_s, u"TRIGGERSLIST"_s}));

    // A structure without the marker counts every kind.
    LoadStructure(QStringLiteral("shop.xml"));
    ASSERT_TRUE(SaveAsHTML(single, false));
    EXPECT_FALSE(testsupport::ReadFile(single).contains(QLatin1String("not read")));
}

// An exact numeric column shows its scale with its length, in the screen and the
// printer-friendly layout; a column without Scale shows its length alone.
TEST_F(Reports, AnExactNumericColumnShowsItsScaleWithItsLength) {
    // Runs the screen layout first and the printer-friendly layout second.
    LoadStructure(QStringLiteral("others.xml"));
    for (const bool printerFriendly : {false, true}) {
        SCOPED_TRACE(printerFriendly ? "printer friendly" : "screen");
        // Once switched, the printer-friendly style sheets stay set for the rest of the test, so
        // the screen layout must run before them.
        if (printerFriendly) gReportXSLFile = gIndexXSLFile = AppPath() + QStringLiteral("/styles/morvpfreport.xsl");
        const QString file = Out(printerFriendly ? QStringLiteral("pf") : QStringLiteral("screen")) + QStringLiteral("till.html");
        ASSERT_TRUE(SaveAsHTML(file, false));
        const QString page = testsupport::ReadFile(file);
        // A numeric column with a scale shows "12,2", its length then its scale; an integer shows
        // its length alone; a numeric column without a length shows an empty cell.
        EXPECT_TRUE(page.contains(QLatin1String("<td class=\"type\">numeric</td><td class=\"num\">12,2</td>")));
        EXPECT_TRUE(page.contains(QLatin1String("<td class=\"type\">integer</td><td class=\"num\">10</td>")));
        EXPECT_TRUE(page.contains(QLatin1String("<td class=\"type\">numeric</td><td class=\"num\"></td>")));
    }
}

// What the engine records beyond the plain objects stands with its object in the
// screen and the printer-friendly layout: a table's partitioning, an identity or
// generated column, a column's comment, an index's method, descending and included
// columns, prefix and predicate, a deferrable key, a materialized view with its index.
TEST_F(Reports, EngineFactsStandWithTheirObjects) {
    // facts.xml carries the engine details; each text below must appear verbatim in both layouts.
    LoadStructure(QStringLiteral("facts.xml"));
    const char* const shown[] = {
        "<dt>Partitioned by</dt><dd>RANGE (at)</dd>",
        "<dt>Partition of</dt><dd>journal</dd>",
        "<dt>Bounds</dt><dd>FOR VALUES FROM ('2026-01-01') TO ('2027-01-01')</dd>",
        "<code>GENERATED ALWAYS AS IDENTITY</code>",
        "<code>GENERATED ALWAYS AS (pid * 2) STORED</code>",
        "<th scope=\"row\">Method</th><td>gin</td>",
        "<th scope=\"row\">Descending</th><td class=\"column-name\">pid</td>",
        "<th scope=\"row\">Include</th><td class=\"column-name\">pcode</td>",
        "<th scope=\"row\">Where</th><td><code>outlier = false</code></td>",
        "DEFERRABLE INITIALLY DEFERRED",
        "<td>where the page leads</td>",
        "<th scope=\"row\">Columns</th><td class=\"column-name\">uid, link(190)</td>",
        "<span class=\"kind\">Materialized view</span>",
        "<span class=\"name\">event_counts_pid</span>",
    };
    for (const bool printerFriendly : {false, true}) {
        SCOPED_TRACE(printerFriendly ? "printer friendly" : "screen");
        // As in the numeric test, the screen pass runs before the style sheets switch.
        if (printerFriendly) gReportXSLFile = gIndexXSLFile = AppPath() + QStringLiteral("/styles/morvpfreport.xsl");
        const QString file = Out(printerFriendly ? QStringLiteral("pf") : QStringLiteral("screen")) + QStringLiteral("facts.html");
        ASSERT_TRUE(SaveAsHTML(file, false));
        const QString page = testsupport::ReadFile(file);
        for (const char* text : shown) EXPECT_TRUE(page.contains(QLatin1String(text))) << text;
        // An index without them has no such rows.
        EXPECT_EQ(page.count(QLatin1String("<th scope=\"row\">Method</th>")), 1);
    }
}

// One template variation: the template text to write, and whether the CSS must end up inlined or
// linked.
struct TemplateCase {
    const char* what;
    QString templateText;  // "" = the installed Word template
    // True when the CSS text must appear inside the page.
    bool inlined;
    // True when the page must link styles/Professional yellow.css instead.
    bool linked;
};

void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.what; }

class Templates : public ReportTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(Templates, PlaceholdersAreFilled) {
    const TemplateCase& c = GetParam();
    LoadStructure(QStringLiteral("shop.xml"));
    // A database name full of markup characters; the page must show it escaped and never as live
    // markup.
    gDatabaseName = QStringLiteral("<b>\"Q&A\"</b>");
    // An empty template text selects the installed template together with its own style sheets;
    // otherwise the text is written to a template file in the test folder.
    if (c.templateText.isEmpty()) {
        gReportTemplateFile = AppPath() + QStringLiteral("/MorvalexWordTop.template");
        gReportXSLFile = gIndexXSLFile = AppPath() + QStringLiteral("/styles/morvword.xsl");
    } else {
        gReportTemplateFile = folder.file(QStringLiteral("own.template"));
        testsupport::WriteFile(gReportTemplateFile, c.templateText);
    }
    const QString file = Out(QStringLiteral("template")) + QStringLiteral("r.html");
    ASSERT_TRUE(SaveAsHTML(file, false));
    const QString page = testsupport::ReadFile(file);
    // The inlined CSS is recognized by the comment line that opens the style file.
    EXPECT_EQ(page.contains(QLatin1String("Morvalex report style \"Professional yellow\"")), c.inlined);
    EXPECT_EQ(page.contains(QLatin1String("href=\"styles/Professional yellow.css\"")), c.linked);
    EXPECT_TRUE(page.contains(QLatin1String("&lt;b&gt;&quot;Q&amp;A&quot;&lt;/b&gt;")));
    EXPECT_FALSE(page.contains(QLatin1String("<b>\"Q&A\"")));
    EXPECT_FALSE(page.contains(QLatin1String("<!-- Your")));
    EXPECT_TRUE(page.contains(QLatin1String("id=\"morv:contents\"")));
    EXPECT_TRUE(page.contains(QLatin1String("<morvtables ")));
}

// The style placeholder pulls the CSS into the page; the CSS path placeholder links it; the
// installed template inlines it.
INSTANTIATE_TEST_SUITE_P(
    Reports, Templates,
    ::testing::Values(
        TemplateCase{"style_placeholder_inlines_the_css",
                     QStringLiteral("<html><head><style><!-- Style content here --></style></head><body><h1><!-- Your "
                                    "database name --></h1><!-- Your report here --></body></html>"),
                     true, false},
        TemplateCase{"without_it_the_css_is_linked_by_path",
                     QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"<!--Your CSS Path-->\"><title><!-- Your "
                                    "database name --></title></head><body><!-- Your report here --></body></html>"),
                     false, true},
        TemplateCase{"the_word_template_inlines_the_css", QString(), true, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

// A missing index style sheet gives no contents at all; plain-index.xsl gives contents without the
// usual marker. In both cases the report itself must still be present.
TEST_F(Reports, ContentsWithoutTheMarkerStillCarryTheReport) {
    LoadStructure(QStringLiteral("shop.xml"));
    const struct {
        QString indexXSL;
        bool contents;
    } cases[] = {{folder.file(QStringLiteral("missing.xsl")), false}, {DataFile(QStringLiteral("plain-index.xsl")), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.indexXSL));
        gIndexXSLFile = c.indexXSL;
        // The same file is written again in each pass, so each pass reads only its own output.
        const QString file = Out(QStringLiteral("nomarker")) + QStringLiteral("r.html");
        ASSERT_TRUE(SaveAsHTML(file, false));
        const QString page = testsupport::ReadFile(file);
        EXPECT_TRUE(page.contains(QLatin1String("<morvtables Number=\"1\" Name=\"Customers\"")));
        EXPECT_EQ(page.contains(QLatin1String("Morvalex 4.0 report generated on")), c.contents);
        // Contents link to objects through the report's own file name, which exists only when
        // contents were made.
        EXPECT_EQ(page.contains(QLatin1String("<a href=\"r.html#Customers\">")), c.contents);
    }
}

// True when libxml2's HTML parser meets nothing out of place in the page.
bool ParsesCleanly(const QString& html) {
    const QByteArray bytes = html.toUtf8();
    htmlParserCtxtPtr context = htmlNewParserCtxt();
    htmlDocPtr doc = htmlCtxtReadMemory(context, bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                        HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    const bool clean = doc && context->wellFormed;
    // Document and context are freed before returning, in every outcome.
    xmlFreeDoc(doc);
    htmlFreeParserCtxt(context);
    return clean;
}

// With gOwnXSL set, the own style sheet's output must be the entire report, with no template
// around it, in one-page and split mode alike.
TEST_F(Reports, AnOwnLayoutsOutputOverTheChosenObjectsIsTheWholeReport) {
    LoadStructure(QStringLiteral("shop.xml"));
    const QString own = folder.file(QStringLiteral("mine/own layout.xsl"));
    // The own style sheet lists the Name of every element that has one, so the page shows exactly
    // which objects reached it.
    testsupport::WriteFile(own, uR"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/">
    <html><head><title>Own layout</title></head><body>
      <h1>Own layout</h1>
      <ul><xsl:for-each select="//*[@Name]"><li><xsl:value-of select="@Name"/></li></xsl:for-each></ul>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
)"_s);
    gReportXSLFile = gIndexXSLFile = own;
    gOwnXSL = true;
    const struct {
        const char* what;
        QString path;
        bool split;
        // In split mode the report's only file is index.html inside the folder.
        QString file;  // the report's file
    } cases[] = {{"one page", Out(u"own-single"_s) + u"mine.html"_s, false, Out(u"own-single"_s) + u"mine.html"_s},
                 {"split", Out(u"own-split"_s), true, Out(u"own-split"_s) + u"index.html"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SaveAsHTML(c.path, c.split)) << host->messages().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(errors.isEmpty());
        // Exactly one HTML file is written, even in split mode.
        EXPECT_EQ(HtmlFiles(QFileInfo(c.file).path()), QStringList{QFileInfo(c.file).fileName()});
        const QString page = testsupport::ReadFile(c.file);
        EXPECT_EQ(page.count(QLatin1String("<h1>Own layout</h1>")), 1) << qPrintable(page);
        // A single html and body element shows the output was not wrapped in another page.
        EXPECT_EQ(page.count(QLatin1String("<html")), 1);
        EXPECT_EQ(page.count(QLatin1String("<body")), 1);
        EXPECT_TRUE(ParsesCleanly(page)) << qPrintable(page);
        // The chosen objects, and only they.
        for (const char* chosen : {"<li>Customers</li>", "<li>Order Details</li>", "<li>pk_details</li>",
                                   "<li>trg_orders_stamp</li>", "<li>OpenOrders</li>", "<li>place_order</li>"})
            EXPECT_TRUE(page.contains(QLatin1String(chosen))) << chosen;
        for (const char* left : {"AuditLog", "HiddenView", "ix_hidden"}) EXPECT_FALSE(page.contains(QLatin1String(left))) << left;
    }
    // gOwnXSL is a global setting, so it is switched back off once both cases have run.
    gOwnXSL = false;
}

// A CSS file outside the installed styles is copied under its own file name into the report's
// styles folder; the template receives both its relative path and its content.
TEST_F(Reports, ACssFileOfTheUsersOwnIsCopiedIntoTheReport) {
    LoadStructure(QStringLiteral("shop.xml"));
    const QString own = folder.file(QStringLiteral("mine/own style.css"));
    testsupport::WriteFile(own, QStringLiteral("body { color: #123456; }"));
    gReportCSSFile = own;
    gReportTemplateFile = folder.file(QStringLiteral("own.template"));
    testsupport::WriteFile(gReportTemplateFile, QStringLiteral("<link href=\"<!--Your CSS Path-->\"><style><!-- Style content here --></style><!-- Your report here -->"));
    const QString out = Out(QStringLiteral("owncss"));
    ASSERT_TRUE(SaveAsHTML(out + QStringLiteral("r.html"), false));
    EXPECT_EQ(testsupport::ReadFile(out + QStringLiteral("styles/own style.css")), QStringLiteral("body { color: #123456; }"));
    const QString page = testsupport::ReadFile(out + QStringLiteral("r.html"));
    // The template begins with the link, so the filled page must begin with the rewritten path
    // followed by the inlined rules.
    EXPECT_TRUE(page.startsWith(QLatin1String("<link href=\"styles/own style.css\"><style>body { color: #123456; }</style>")));
}

// ---- database text ------------------------------------------------------------------

TEST_F(Reports, HostileNamesAndTextsAreEscapedAndStillLinked) {
    // hostile.xml holds names and SQL text with markup, quotes, percent signs and comment markers;
    // the database name carries a slash, angle brackets and '#'.
    LoadStructure(QStringLiteral("hostile.xml"));
    gDatabaseName = QStringLiteral("Sales/2024 <Q1> #1");
    // The reported tables are read from the structure before saving, so the index's table names
    // can be compared with them in order.
    const QStringList reportedTables = [&] {
        QStringList names;
        for (const XmlNode& t : oStructureXML->GetNodes(QStringLiteral("DATABASE/TABLE[@Report $eq$ 1]")))
            names << t.attribute(QStringLiteral("Name"));
        return names;
    }();

    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split" : "one page");
        const QString out = Out(split ? QStringLiteral("hostile-split") : QStringLiteral("hostile"));
        ASSERT_TRUE(SaveAsHTML(split ? out : out + QStringLiteral("report.html"), split));
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char(',')));

        for (const QString& name : HtmlFiles(out)) {
            SCOPED_TRACE(qPrintable(name));
            const HtmlPage page = ParseHtml(testsupport::ReadFile(out + name));
            // No page may hold a script element, more than one image or heading, any tag formed
            // from a name's text, or any event attribute; the database name must still read back
            // as plain text.
            EXPECT_FALSE(page.elements.contains(QStringLiteral("script")));
            EXPECT_LE(page.elements.count(QStringLiteral("img")), 1);  // the logo
            EXPECT_LE(page.elements.count(QStringLiteral("h1")), 1);   // the database name
            for (const char* tag : {"b", "i", "u", "t", "c", "q1"}) EXPECT_FALSE(page.elements.contains(QLatin1String(tag))) << tag;
            EXPECT_TRUE(page.eventAttributes.isEmpty()) << qPrintable(page.eventAttributes.join(QLatin1Char(',')));
            EXPECT_TRUE(page.text.contains(QLatin1String("Sales/2024 <Q1> #1")));
        }
        ExpectLinksResolve(out);

        // Each table, also those whose names differ only in unsafe characters, has
        // its own entry and link; the names come back exactly.
        cXML indexCopy;
        // The index is serialized and parsed again so the names are read as they would be from a
        // saved file.
        ASSERT_TRUE(indexCopy.LoadXMLContent(oIndexXML->GetXMLContent()));
        const QList<IndexList> lists = ReadIndex(indexCopy);
        QStringList names, links;
        for (const Entry& e : lists[0].entries) {
            names << e.name;
            links << e.link;
        }
        EXPECT_EQ(names, reportedTables);
        // The set of links is as large as the list only when no two tables share a link, even
        // tables whose names differ only in unsafe characters.
        EXPECT_EQ(QSet<QString>(links.begin(), links.end()).size(), links.size());
        // Three indexes named PrimaryKey, three anchors; a name that holds a comment
        // and a placeholder comes back whole.
        ASSERT_EQ(lists[4].entries.size(), 3);
        QSet<QString> indexAnchors;
        // The anchor is the part after the first '#' of each index link; three distinct anchors
        // for three indexes named PrimaryKey.
        for (const Entry& e : lists[4].entries) indexAnchors.insert(e.link.section(QLatin1Char('#'), 1));
        EXPECT_EQ(indexAnchors.size(), 3);
        ASSERT_EQ(lists[2].entries.size(), 1);
        // The procedure's name contains the report placeholder comment and must come back
        // unchanged, so placeholder filling never reaches object names.
        EXPECT_EQ(lists[2].entries[0].name, QStringLiteral("p'1 <!-- Your report here -->"));

        if (split) {
            // Page files take the database name with its unsafe characters replaced.
            EXPECT_TRUE(QFile::exists(out + QStringLiteral("Sales_2024 _Q1_ _11To5.html")));
            // The slash in the name must not have created a subfolder.
            EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("Sales")));
        } else {
            const HtmlPage page = ParseHtml(testsupport::ReadFile(out + QStringLiteral("report.html")));
            // SQL keeps its text, markers become line breaks.
            EXPECT_EQ(page.preText.value(QStringLiteral("trigger:a%2520b/t%221")),
                      QStringLiteral("CREATE TRIGGER \"t\"\"1\" ON \"a%20b\"\n<script>alert(1)</script>\n\n"
                                     "-- &amp; &lt; stay as typed</pre>"));
            // The procedure's anchor encodes spaces as %20 and the angle brackets as %3C and %3E,
            // leaving the apostrophe and '!' as they are.
            EXPECT_EQ(page.preText.value(QStringLiteral("procedure:p'1%20%3C!--%20Your%20report%20here%20--%3E")),
                      QStringLiteral("<!--Morvtableshere-->\nindex.html \"#a b\""));
        }
    }
}

// ---- failures ---------------------------------------------------------------------------

namespace {
// Runs the body without the rights of root, whose writes no folder mode stops: as
// root the effective user becomes nobody for the call.
class Unprivileged {
public:
    // Changes ids only when the effective user is root, group first: once the effective user is no
    // longer root, setegid would be refused.
    Unprivileged() {
        if (::geteuid() == 0) m_dropped = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    // Restores in the reverse order, since setegid(0) needs the effective user to be root again
    // first.
    ~Unprivileged() {
        if (m_dropped) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    // Checks the current effective user, so it is also true for a test that never ran as root.
    bool ok() const { return ::geteuid() != 0; }

private:
    // Set only when both calls succeeded, so the destructor does not try to restore what was not
    // changed.
    bool m_dropped = false;
};
}  // namespace

// A plain file named afile makes the folder afile/report/ impossible to create; a file named
// images blocks the images folder of a one-page report.
TEST_F(Reports, FoldersThatCannotBeMadeAreToldAndNothingIsWritten) {
    LoadStructure(QStringLiteral("shop.xml"));
    testsupport::WriteFile(folder.file(QStringLiteral("afile")), QStringLiteral("x"));
    const QString blocked = folder.file(QStringLiteral("afile/report/"));
    EXPECT_FALSE(SaveAsHTML(blocked, true));

    const QString out = Out(QStringLiteral("noimages"));
    testsupport::WriteFile(out + QStringLiteral("images"), QStringLiteral("a file in the way"));
    EXPECT_FALSE(SaveAsHTML(out + QStringLiteral("r.html"), false));

    // Both failures are reported in order, each naming the folder that could not be made.
    EXPECT_EQ(host->messages(), (QStringList{QStringLiteral("Enable to create folder in the target directory ") + blocked,
                                             QStringLiteral("Enable to create folder in the target directory ") + out +
                                                 QStringLiteral("images/")}));
    EXPECT_TRUE(errors.isEmpty());
    // The one-page report file is not written when its images folder fails.
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("r.html")));
}

// The report folder is made read-only while its images and styles folders stay writable; three
// saves then fail under a non-root user: a split report into it, a one-page file in it, and a
// split report into a new subfolder that cannot be created.
TEST_F(Reports, DeniedPermissionsAreToldWithTheFolderOrFile) {
    LoadStructure(QStringLiteral("shop.xml"));
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    const QString base = Out(QStringLiteral("denied"));
    ::chmod(QFile::encodeName(folder.file(QStringLiteral("out"))).constData(), 0755);
    // A read-only report folder whose images/ and styles/ may be written.
    for (const char* sub : {"images", "styles"}) {
        // Both subfolders are created before the parent is locked.
        QDir().mkpath(base + QLatin1String(sub));
        ::chmod(QFile::encodeName(base + QLatin1String(sub)).constData(), 0777);
    }
    ::chmod(QFile::encodeName(base).constData(), 0555);

    {
        Unprivileged user;
        MORVALEX_REQUIRE(user.ok(), "cannot drop root's rights here");
        EXPECT_FALSE(SaveAsHTML(base, true));
        EXPECT_FALSE(SaveAsHTML(base + QStringLiteral("r.html"), false));
        EXPECT_FALSE(SaveAsHTML(base + QStringLiteral("new/"), true));
    }
    ::chmod(QFile::encodeName(base).constData(), 0755);
    // Each failure reports its own message naming the folder or file, in the order the saves ran.
    EXPECT_EQ(host->messages(),
              (QStringList{QStringLiteral("You do not have enough permissions to write the file in ") + base,
                           QStringLiteral("You dont have permission to save the html file ") + base + QStringLiteral("r.html."),
                           QStringLiteral("You dont have permission to save the html file in ") + base + QStringLiteral("new/.")}));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char(',')));
    // None of the refused saves left an HTML file behind.
    EXPECT_EQ(HtmlFiles(base), QStringList());
}

TEST_F(Reports, FilesThatCannotBeReadAreToldAndAStyleSheetThatFailsToo) {
    LoadStructure(QStringLiteral("shop.xml"));
    const QString out = Out(QStringLiteral("errors"));

    // A CSS path that does not exist; SetDefaultReportOptions then restores the defaults before
    // the next case.
    gReportCSSFile = QStringLiteral("styles/No such style.css");
    EXPECT_FALSE(SaveAsHTML(out + QStringLiteral("a.html"), false));
    SetDefaultReportOptions();

    gReportTemplateFile = folder.file(QStringLiteral("no.template"));
    EXPECT_FALSE(SaveAsHTML(out, true));
    // Puts the installed template back so the later cases fail only on their style sheet.
    gReportTemplateFile = AppPath() + QStringLiteral("/MorvalexTop.template");

    // Missing files are told by name; they are no fault of the program.
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char(',')));
    ASSERT_EQ(host->messages().size(), 2);
    EXPECT_TRUE(host->messages()[0].startsWith(QStringLiteral("The report could not be saved. File not found: ")));
    EXPECT_TRUE(host->messages()[0].contains(QStringLiteral("No such style.css"))) << qPrintable(host->messages()[0]);
    EXPECT_EQ(host->messages()[1], QStringLiteral("The report could not be saved. File not found: ") + folder.file(QStringLiteral("no.template")));

    // A style sheet that does not work: the user is told, nothing is written.
    gReportXSLFile = DataFile(QStringLiteral("shop.xml"));
    EXPECT_FALSE(SaveAsHTML(out, true));
    EXPECT_FALSE(SaveAsHTML(out + QStringLiteral("b.html"), false));
    EXPECT_EQ(host->messages().count(QStringLiteral("Please check the xsl that you have chosen to apply. Try again with the default xsl.")), 2);
    EXPECT_EQ(HtmlFiles(out), QStringList());
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("index.xml")));
}
