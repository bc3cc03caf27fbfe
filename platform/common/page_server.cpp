/*
 * Maps a request path to a file of the compiled-in page tree and builds its response. PagePathFor
 * percent-decodes the path and rejects empty, dot, backslash or NUL segments. find then scans the
 * file table for an exact match, and respond sets status and media type. It serves index.html with
 * the head scripts inserted and every other file as a view of its embedded bytes.
 */
#include "platform/common/page_server.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

constexpr std::string_view kIndex = "index.html";

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // A '%' needs two more characters: "%4" at the end or "%zz" fails the whole decode, while "+"
    // stays as it is.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexValue(text[i + 1]);
    int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // In "%2E", high 2 and low 14 give 2 * 16 + 14 = 46, a '.'.
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

// Finds needle in haystack from pos, ignoring ASCII case.
std::size_t FindNoCase(std::string_view haystack, std::string_view needle, std::size_t pos = 0) {
  auto it = std::search(haystack.begin() + std::min(pos, haystack.size()), haystack.end(),
                        needle.begin(), needle.end(), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                        });
  return it == haystack.end() ? std::string_view::npos : it - haystack.begin();
}

// The offset just after the first opening tag named tag ("<head>" or "<head lang=..>"), or npos.
std::size_t AfterOpeningTag(std::string_view document, std::string_view tag) {
  std::size_t pos = 0;
  while ((pos = FindNoCase(document, tag, pos)) != std::string_view::npos) {
    std::size_t next = pos + tag.size();
    // Longer names that start alike are skipped: "<header>" fails here, while "<head>" and "<head
    // lang=en>" match and return the offset after their '>'.
    if (next < document.size() &&
        (document[next] == '>' || std::isspace(static_cast<unsigned char>(document[next])))) {
      std::size_t close = document.find('>', next);
      // A tag with no later '>' ends the search with npos.
      return close == std::string_view::npos ? std::string_view::npos : close + 1;
    }
    pos = next;
  }
  return std::string_view::npos;
}

}  // namespace

std::string MediaTypeFor(std::string_view path) {
  if (EndsWith(path, ".html")) return "text/html; charset=utf-8";
  if (EndsWith(path, ".css")) return "text/css; charset=utf-8";
  if (EndsWith(path, ".js")) return "text/javascript; charset=utf-8";
  return "application/octet-stream";
}

std::optional<std::string> PagePathFor(std::string_view requestPath) {
  if (requestPath.empty() || requestPath.front() != '/') return std::nullopt;
  auto decoded = PercentDecode(requestPath.substr(1));
  if (!decoded) return std::nullopt;
  // "/" decodes to empty and names index.html.
  if (decoded->empty()) return std::string(kIndex);

  std::string_view rest = *decoded;
  while (true) {
    std::size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    // Checked after decoding, so "/%2E%2E/x" is refused like "/../x"; the empty-segment test rules
    // out "//" and a trailing slash.
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
      return std::nullopt;
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return decoded;
}

std::string InsertAtHeadStart(std::string_view document, std::string_view insertion) {
  std::size_t at = AfterOpeningTag(document, "<head");
  if (at == std::string_view::npos) at = AfterOpeningTag(document, "<html");
  if (at == std::string_view::npos) {
    // Without <head> or <html>, the parser opens the head at the first element after the doctype.
    at = FindNoCase(document, "<!doctype") == 0 ? document.find('>') : std::string_view::npos;
    at = at == std::string_view::npos ? 0 : at + 1;
  }
  std::string out;
  out.reserve(document.size() + insertion.size());
  out.append(document.substr(0, at));
  out.append(insertion);
  out.append(document.substr(at));
  return out;
}

PageServer::PageServer(const PageFile* files, std::size_t count, std::string headScripts)
    : files_(files), count_(count), headScripts_(std::move(headScripts)) {}

const PageFile* PageServer::find(std::string_view path) const {
  for (std::size_t i = 0; i < count_; ++i) {
    // The comparison is exact and case-sensitive; with duplicate paths the first entry wins.
    if (files_[i].path == path) return &files_[i];
  }
  return nullptr;
}

PageResponse PageServer::respond(std::string_view requestPath) const {
  PageResponse response;
  auto path = PagePathFor(requestPath);
  const PageFile* file = path ? find(*path) : nullptr;
  // An unknown or rejected path leaves the default 404 with an empty media type and body.
  if (file == nullptr) return response;

  response.status = 200;
  response.mediaType = MediaTypeFor(file->path);
  std::string_view bytes(reinterpret_cast<const char*>(file->data), file->size);
  // Both "/" and "/index.html" reach this branch and get the head scripts.
  if (*path == kIndex) {
    response.generated = InsertAtHeadStart(bytes, headScripts_);
    response.isGenerated = true;
  } else {
    // The view points into the embedded file rather than a copy.
    response.embedded = bytes;
  }
  return response;
}

}  // namespace platform
