/*
 * Tests the catalog's record types: GridItemIdentifier's text and JSON forms, AppFolder's JSON
 * decoding and encoding, equality and hashing of AppFolder, AppItem and FileItem, and the texts of
 * AppSortOption. JSON is nlohmann's ordered_json, so the order of keys in written output can be
 * checked.
 */
#include "model/AppFolder.h"
#include "model/AppItem.h"
#include "model/AppSortOption.h"
#include "model/FileItem.h"
#include "model/GridItemIdentifier.h"

#include <gtest/gtest.h>

using namespace brimlark;
using json = nlohmann::ordered_json;

// The prefixes "folder:" and "category:" are case-sensitive. A folder id must be a brace-free
// UUID, is accepted in lower case and is written back in upper case.
TEST(GridItemIdentifier, ParsesTextForms)
{
    auto folder
        = GridItemIdentifier::fromString(QStringLiteral("folder:d3b07384-d113-4e4e-a343-a33a0a26f3d3"));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isFolder());
    EXPECT_EQ(folder->stringRepresentation(), QStringLiteral("folder:D3B07384-D113-4E4E-A343-A33A0A26F3D3"));

    // Everything after the first colon is the category name, so an empty name or one with more
    // colons is kept as is.
    auto empty = GridItemIdentifier::fromString(QStringLiteral("category:"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->categoryName(), QString());
    auto colons = GridItemIdentifier::fromString(QStringLiteral("category:Dev: Tools:"));
    ASSERT_TRUE(colons);
    EXPECT_EQ(colons->categoryName(), QStringLiteral("Dev: Tools:"));
    EXPECT_EQ(colons->stringRepresentation(), QStringLiteral("category:Dev: Tools:"));

    for (const char *bad : { "folder:", "folder:not-a-uuid", "folder:{d3b07384-d113-4e4e-a343-a33a0a26f3d3}",
             "Folder:d3b07384-d113-4e4e-a343-a33a0a26f3d3", "Category:Games", "Games", "" }) {
        EXPECT_FALSE(GridItemIdentifier::fromString(QString::fromLatin1(bad))) << bad;
    }
}

// fromJson returns either an identifier or a DecodeError. Each kind written by toJson reads back
// equal.
TEST(GridItemIdentifier, CodedFormNeedsExactlyOneKnownKey)
{
    const QUuid id = QUuid::createUuid();
    for (const auto &item :
        { GridItemIdentifier::folder(id), GridItemIdentifier::category(QStringLiteral("Games")) }) {
        auto back = GridItemIdentifier::fromJson(item.toJson());
        ASSERT_TRUE(std::holds_alternative<GridItemIdentifier>(back));
        EXPECT_EQ(std::get<GridItemIdentifier>(back), item);
    }
    // Zero known keys and two known keys both give the same error text.
    for (const char *text :
        { R"({})", R"({"folder":{"id":"D3B07384-D113-4E4E-A343-A33A0A26F3D3"},"category":{"name":"x"}})" }) {
        auto result = GridItemIdentifier::fromJson(json::parse(text));
        ASSERT_TRUE(std::holds_alternative<GridItemIdentifier::DecodeError>(result)) << text;
        EXPECT_EQ(std::get<GridItemIdentifier::DecodeError>(result).description,
            "Invalid number of keys found, expected one.");
    }
    // An unknown key beside one known key is ignored. A category without "name", or a folder id
    // that is not a UUID, is rejected.
    auto extra = GridItemIdentifier::fromJson(json::parse(R"({"other":1,"category":{"name":"Games"}})"));
    ASSERT_TRUE(std::holds_alternative<GridItemIdentifier>(extra));
    EXPECT_FALSE(std::holds_alternative<GridItemIdentifier>(
        GridItemIdentifier::fromJson(json::parse(R"({"category":{"title":"Games"}})"))));
    EXPECT_FALSE(std::holds_alternative<GridItemIdentifier>(
        GridItemIdentifier::fromJson(json::parse(R"({"folder":{"id":"nope"}})"))));
}

TEST(GridItemIdentifier, EqualityAndHashSeparateTheCases)
{
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(GridItemIdentifier::folder(id), GridItemIdentifier::folder(id));
    // A category named with the folder's upper-case UUID text still differs from the folder: the
    // kinds stay apart.
    EXPECT_FALSE(GridItemIdentifier::category(id.toString(QUuid::WithoutBraces).toUpper())
        == GridItemIdentifier::folder(id));
}

// parentFolderID and sortOrder are optional, defaulting to none and 0, and a JSON null is accepted
// for each. createdAt is seconds since the reference date: 10.5 reads back as 10.5.
TEST(AppFolder, ReadsOptionalKeysAndRejectsMissingRequiredOnes)
{
    const char *base
        = R"({"id":"d3b07384-d113-4e4e-a343-a33a0a26f3d3","name":"Work","appURLs":["file:///A.app/"],
        "isPinned":true,"icon":"folder","color":"#FF0000","createdAt":10.5})";
    auto folder = AppFolder::fromJson(json::parse(base));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->sortOrder, 0);
    EXPECT_FALSE(folder->parentFolderID);
    EXPECT_DOUBLE_EQ(AppFolder::secondsSinceReferenceDate(folder->createdAt), 10.5);

    auto withNull = json::parse(base);
    withNull["parentFolderID"] = nullptr;
    withNull["sortOrder"] = nullptr;
    ASSERT_TRUE(AppFolder::fromJson(withNull));
    EXPECT_FALSE(AppFolder::fromJson(withNull)->parentFolderID);

    // Each of these seven keys is required: removing any one makes decoding fail.
    for (const char *key : { "id", "name", "appURLs", "isPinned", "icon", "color", "createdAt" }) {
        auto missing = json::parse(base);
        missing.erase(key);
        EXPECT_FALSE(AppFolder::fromJson(missing)) << key;
    }
    // sortOrder must be a JSON integer, so 1.5 and the string "2" are rejected. appURLs must hold
    // strings only.
    auto fractional = json::parse(base);
    fractional["sortOrder"] = 1.5;
    EXPECT_FALSE(AppFolder::fromJson(fractional));
    auto textOrder = json::parse(base);
    textOrder["sortOrder"] = "2";
    EXPECT_FALSE(AppFolder::fromJson(textOrder));
    auto badUrls = json::parse(base);
    badUrls["appURLs"] = json::array({ 1 });
    EXPECT_FALSE(AppFolder::fromJson(badUrls));
}

TEST(AppFolder, RoundTripsWithUpperCaseIdsAndOptionalParent)
{
    AppFolder f;
    f.id = QUuid::createUuid();
    f.name = QStringLiteral("Ünïcode");
    f.appURLs = { QStringLiteral("file:///Applications/A.app/") };
    f.icon = QStringLiteral("star");
    f.color = QStringLiteral("#00FF00");
    f.createdAt = AppFolder::dateFromReferenceSeconds(750000000.25);
    f.sortOrder = -3;
    // An unset parent is left out rather than written as null. "id" comes first, upper case and
    // without braces.
    json j = f.toJson();
    EXPECT_FALSE(j.contains("parentFolderID"));
    EXPECT_EQ(j.begin().key(), "id");
    EXPECT_EQ(
        QString::fromStdString(j["id"].get<std::string>()), f.id.toString(QUuid::WithoutBraces).toUpper());
    f.parentFolderID = QUuid::createUuid();
    // Round-tripping through dumped text keeps the non-ASCII name, a negative sortOrder and the
    // fractional createdAt exactly.
    auto back = AppFolder::fromJson(json::parse(f.toJson().dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, f.name);
    EXPECT_EQ(back->appURLs, f.appURLs);
    EXPECT_EQ(back->parentFolderID, f.parentFolderID);
    EXPECT_EQ(back->sortOrder, -3);
    EXPECT_EQ(back->createdAt, f.createdAt);
}

TEST(CatalogRecords, IdentityIgnoresTheOtherFields)
{
    AppFolder a;
    a.id = QUuid::createUuid();
    a.name = QStringLiteral("One");
    AppFolder b = a;
    b.name = QStringLiteral("Two");
    // AppFolders compare and hash by id alone, so a differing name changes neither.
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/Applications/Mail.app/"));
    AppItem x(QStringLiteral("Mail"), url, QStringLiteral("Productivity"));
    AppItem y(QStringLiteral("Other"), url, QStringLiteral("Other"));
    // AppItems compare by URL, ignoring name and category. id is the path without the trailing
    // slash, while urlText keeps it.
    EXPECT_EQ(x, y);
    EXPECT_EQ(qHash(x), qHash(y));
    EXPECT_EQ(x.id(), QStringLiteral("/Applications/Mail.app"));
    EXPECT_EQ(x.urlText(), QStringLiteral("file:///Applications/Mail.app/"));

    FileItem f1(
        QStringLiteral("a.txt"), QStringLiteral("/a.txt"), QUrl::fromLocalFile(QStringLiteral("/a.txt")));
    FileItem f2(
        QStringLiteral("a.txt"), QStringLiteral("/a.txt"), QUrl::fromLocalFile(QStringLiteral("/a.txt")));
    // Two FileItems built from identical arguments are not equal, so FileItem equality does not
    // come from name, path or URL.
    EXPECT_FALSE(f1 == f2);
}

TEST(AppSortOption, TextsAreExactAndOrdered)
{
    QStringList texts;
    QSet<QString> caseNames;
    // Every option must come back unchanged from its own text, and each must have its own
    // caseName.
    for (auto option : AppSortOptions::allCases()) {
        texts << AppSortOptions::text(option);
        EXPECT_EQ(AppSortOptions::fromText(AppSortOptions::text(option)), option);
        // The views' cache keys tell every order apart.
        caseNames << AppSortOptions::caseName(option);
    }
    EXPECT_EQ(caseNames.size(), texts.size());
    EXPECT_EQ(texts,
        (QStringList { QStringLiteral("A to Z"), QStringLiteral("Z to A"), QStringLiteral("Category"),
            QStringLiteral("Recently Used") }));
    // fromText takes only the exact text: other case, empty text or a trailing space give nothing.
    for (const char *bad : { "a to z", "CATEGORY", "recently used", "", "A to Z " }) {
        EXPECT_FALSE(AppSortOptions::fromText(QString::fromLatin1(bad))) << bad;
    }
}
