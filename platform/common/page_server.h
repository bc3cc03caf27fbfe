// Answers the web view's requests for page files from the tree compiled into the executable.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell.h"

namespace platform {

struct PageResponse {
  int status = 404;
  std::string mediaType;  // empty for a 404
  // The body: the embedded bytes of a file, or the document made with the shell's scripts.
  std::string_view embedded;
  std::string generated;
  bool isGenerated = false;

  std::string_view body() const { return isGenerated ? std::string_view(generated) : embedded; }
};

// "text/html; charset=utf-8" and its kin, chosen by the file name's extension.
std::string MediaTypeFor(std::string_view path);

// The file path under the page tree that a request path names ("/" names "index.html"), or
// nothing when the path is malformed or tries to leave the tree.
std::optional<std::string> PagePathFor(std::string_view requestPath);

// Puts insertion right after the document's <head> tag, ahead of the document's own entries.
std::string InsertAtHeadStart(std::string_view document, std::string_view insertion);

class PageServer {
 public:
  // headScripts: the markup inserted at the start of the document's head.
  PageServer(const PageFile* files, std::size_t count, std::string headScripts);

  PageResponse respond(std::string_view requestPath) const;

 private:
  const PageFile* find(std::string_view path) const;

  const PageFile* files_;
  std::size_t count_;
  std::string headScripts_;
};

}  // namespace platform
