/*
 * Builds a PageServer over a small in-memory table of files and a script to insert, then checks
 * what respond gives for each kind of request path. Named files come back with status 200 and the
 * media type of their extension. The document comes back with the script added at the start of its
 * head. Any path that names no file exactly gets 404 with an empty body and media type.
 * InsertAtHeadStart and MediaTypeFor are also tested on their own.
 */
#include "platform/common/page_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Views the characters of a literal as unsigned bytes so that it can fill a PageFile; nothing is
// copied, and the literals have static storage.
const unsigned char* Bytes(const char* text) {
  return reinterpret_cast<const unsigned char*>(text);
}

constexpr char kDocument[] =
    "<!doctype html>\n<html lang=\"zh-CN\">\n  <head>\n    <meta charset=\"UTF-8\" />\n"
    "    <script type=\"module\" crossorigin src=\"./assets/index-a1.js\"></script>\n"
    "  </head>\n  <body><div id=\"root\"></div></body>\n</html>\n";
constexpr char kScript[] = "console.log(1);";
constexpr char kStyle[] = "body{}";

// Sizes leave out the terminating null: "console.log(1);" has 15 characters and a sizeof of 16.
// The empty.html entry is a file of zero length.
const PageFile kFiles[] = {
    {"index.html", Bytes(kDocument), sizeof kDocument - 1},
    {"assets/index-a1.js", Bytes(kScript), sizeof kScript - 1},
    {"assets/index-b2.css", Bytes(kStyle), sizeof kStyle - 1},
    {"empty.html", Bytes(""), 0},
};

constexpr char kInserted[] = "<script>shell()</script>";

// A new server for each call, so no test shares state with another.
PageServer Server() { return PageServer(kFiles, std::size(kFiles), kInserted); }

struct FileCase {
  const char* name;
  const char* requestPath;
  const char* mediaType;
  std::string body;
};

class PageFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(PageFileTest, ServesTheFileWithItsMediaType) {
  PageResponse response = Server().respond(GetParam().requestPath);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.mediaType, GetParam().mediaType);
  EXPECT_EQ(response.body(), GetParam().body);
}

// In the percent_encoded case, %2D decodes to '-', so the request names assets/index-a1.js and
// must get its bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, PageFileTest,
    testing::Values(FileCase{"script", "/assets/index-a1.js", "text/javascript; charset=utf-8",
                             kScript},
                    FileCase{"style", "/assets/index-b2.css", "text/css; charset=utf-8", kStyle},
                    FileCase{"percent_encoded", "/assets/index%2Da1.js",
                             "text/javascript; charset=utf-8", kScript},
                    FileCase{"empty_file", "/empty.html", "text/html; charset=utf-8", ""}),
    [](const auto& info) { return info.param.name; });

class DocumentTest : public testing::TestWithParam<const char*> {};

TEST_P(DocumentTest, GetsTheShellScriptsAtTheStartOfItsHead) {
  PageResponse response = Server().respond(GetParam());
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.mediaType, "text/html; charset=utf-8");
  std::string expected = kDocument;
  // Adding 6, the length of "<head>", puts the script right after the head start tag, ahead of the
  // meta and script elements already there.
  expected.insert(expected.find("<head>") + 6, kInserted);
  EXPECT_EQ(response.body(), expected);
}

INSTANTIATE_TEST_SUITE_P(RootAndIndex, DocumentTest, testing::Values("/", "/index.html"));

// Each Server() is a temporary that ends with its statement, and the vector moves its elements as
// it grows: the body must still read correctly after both.
TEST(DocumentTest, BodySurvivesCopiesOfTheResponse) {
  std::vector<PageResponse> responses;
  for (int i = 0; i < 8; ++i) responses.push_back(Server().respond("/"));
  EXPECT_NE(responses.back().body().find(kInserted), std::string_view::npos);
  EXPECT_EQ(responses.front().body(), responses.back().body());
}

class MissingFileTest : public testing::TestWithParam<const char*> {};

TEST_P(MissingFileTest, Gets404WithAnEmptyBody) {
  PageResponse response = Server().respond(GetParam());
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.body(), "");
  EXPECT_EQ(response.mediaType, "");
}

// Matching is exact, and every one of these misses. That covers trailing or doubled slashes, dot
// segments (even percent-encoded), a backslash, an encoded null, malformed escapes such as %zz and
// %4, a path without its leading slash, the empty path and a different letter case.
INSTANTIATE_TEST_SUITE_P(PathsWithoutAFile, MissingFileTest,
                         testing::Values("/missing.js", "/assets/", "/assets",
                                         "/assets/index-a1.js/", "/assets/../index.html",
                                         "/assets/%2e%2e/index.html", "/./index.html",
                                         "//index.html", "/assets//index-a1.js",
                                         "/assets\\index-a1.js", "/index.html%00.js", "/%zz", "/%4",
                                         "index.html", "", "/../../etc/passwd", "/INDEX.HTML"));

struct InsertCase {
  const char* name;
  const char* document;
  const char* expected;
};

class InsertTest : public testing::TestWithParam<InsertCase> {};

TEST_P(InsertTest, PutsTheScriptsFirstInTheHead) {
  EXPECT_EQ(InsertAtHeadStart(GetParam().document, "<s/>"), GetParam().expected);
}

// The insertion goes right after the head start tag's '>', whatever its case or attributes. A
// header element, or a comment naming one, is not taken for head. With no head, it goes after the
// html start tag, else after the doctype, else at the very start.
INSTANTIATE_TEST_SUITE_P(
    Documents, InsertTest,
    testing::Values(InsertCase{"plain_head", "<html><head><title>t</title></head></html>",
                               "<html><head><s/><title>t</title></head></html>"},
                    InsertCase{"head_with_attributes",
                               "<HTML><HEAD data-x=\"1\"><meta></HEAD></HTML>",
                               "<HTML><HEAD data-x=\"1\"><s/><meta></HEAD></HTML>"},
                    InsertCase{"header_element_is_not_head",
                               "<html><body><header>h</header></body></html>",
                               "<html><s/><body><header>h</header></body></html>"},
                    InsertCase{"head_after_a_comment_naming_header",
                               "<!-- <header> --><html><head></head></html>",
                               "<!-- <header> --><html><head><s/></head></html>"},
                    InsertCase{"no_head_or_html", "<!DOCTYPE html><title>t</title>",
                               "<!DOCTYPE html><s/><title>t</title>"},
                    InsertCase{"bare_fragment", "<p>x</p>", "<s/><p>x</p>"}),
    [](const auto& info) { return info.param.name; });

struct MediaCase {
  const char* path;
  const char* mediaType;
};

class MediaTypeTest : public testing::TestWithParam<MediaCase> {};

TEST_P(MediaTypeTest, FollowsTheExtension) {
  EXPECT_EQ(MediaTypeFor(GetParam().path), GetParam().mediaType);
}

// The extension is matched regardless of case (b.CSS). JSON and a name that is only "js" with no
// dot fall back to application/octet-stream.
INSTANTIATE_TEST_SUITE_P(Extensions, MediaTypeTest,
                         testing::Values(MediaCase{"index.html", "text/html; charset=utf-8"},
                                         MediaCase{"a/b.CSS", "text/css; charset=utf-8"},
                                         MediaCase{"a.js", "text/javascript; charset=utf-8"},
                                         MediaCase{"a.json", "application/octet-stream"},
                                         MediaCase{"js", "application/octet-stream"}));

}  // namespace
}  // namespace platform
