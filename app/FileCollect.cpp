/*
 * Helpers for the file tools: gathering input files from a folder tree, making an output folder
 * with its parents, normalising a path for comparison and checking that a file opens.
 */
#include "app/FileCollect.h"

#include <cstdio>
#include <filesystem>

#include "platform/AsciiCase.h"
#include "platform/CodePage.h"
#include "platform/FileIo.h"
#include "platform/user/FindFile.h"

void collectDataFiles(const std::u16string& folder, std::vector<std::u16string>& out,
                      const std::u16string& extensions) {
  forEachFound(folder, u"*", [&](const WIN32_FIND_DATAW& data) {
    const std::u16string name = data.cFileName;
    if (name == u"." || name == u"..") return true;
    const std::u16string path = folder + u"/" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A link to a folder is not followed: a link to a folder above would never end.
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) collectDataFiles(path, out, extensions);
      return true;
    }
    const size_t dot = name.rfind(u'.');
    const std::u16string ext = dot == std::u16string::npos ? u"" : toLowerWide(name.substr(dot));
    // Extensions are matched lower-cased, with the dot, between bars: "Data.CSV" is looked up as
    // "|.csv|", and a name without a dot as "||".
    if (extensions.find(u"|" + ext + u"|") != std::u16string::npos) out.push_back(path);
    return true;
  });
}

std::u16string parentFolder(const std::u16string& path) {
  const size_t start = fileNameStart(path);
  return start == 0 ? std::u16string() : path.substr(0, start - 1);
}

bool createFolderPath(const std::u16string& path) {
  if (path.empty()) return false;
  if (isDirectory(path)) return true;
  if (fileExists(path)) return false;  // a file is in the way
  const std::u16string parent = parentFolder(path);
  if (!parent.empty() && !createFolderPath(parent)) return false;
  // Parents are made first; a failed create still counts as success when the folder exists
  // afterwards.
  return CreateDirectoryW(path.c_str(), nullptr) || isDirectory(path);
}

std::u16string fullPath(const std::u16string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(nativePath(path), ec);
  // When the absolute path cannot be formed, the path as given is normalised instead.
  if (ec) p = nativePath(path);
  std::string normal = p.lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return utf8ToWide(normal);
}

bool opensForReading(const std::u16string& path) {
  if (path.empty() || !isRegularFile(path)) return false;
  FILE* f = _wfopen(path.c_str(), u"rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}
