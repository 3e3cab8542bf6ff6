// One input of the workbook readers' fuzz target and the checks its book must pass. The
// fuzz target (XlFuzz.cpp) runs every input through checkCase; the platform tests run the
// kept corpus (corpus/) through it the same way, so that a file kept from a crash stays a
// regression test.
//
// The first byte picks the reader: an even byte fuzzes the BIFF8 records (the rest of the
// input becomes the Workbook stream of a sound compound file), an odd byte the worksheet
// XML (the rest becomes the worksheet part of a sound xlsx package, with a fixed
// shared-string table). A book that loads is read whole, given one new cell, saved, and
// its saved copy must load again.
#pragma once
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/xl/XlsContainer.h"
#include "platform/xl/xl.h"

namespace xlfuzz {

// A sound xlsx package at `path` whose one worksheet part is `sheet`.
inline void writePackage(const std::string& path, const std::string& sheet) {
  static const char* kParts[][2] = {
      {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
       "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
       "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
       "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
      {"xl/sharedStrings.xml",
       "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
       "<si><t>a</t></si><si><r><t>b</t></r></si></sst>"},
  };
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return;
  for (auto& p : kParts) zip_file_add(z, p[0], zip_source_buffer(z, p[1], strlen(p[1]), 0), ZIP_FL_OVERWRITE);
  zip_file_add(z, "xl/worksheets/sheet1.xml", zip_source_buffer(z, sheet.data(), sheet.size(), 0),
               ZIP_FL_OVERWRITE);
  zip_close(z);
}

// Reads the book's cells and formats, writes one cell and saves it to `again`; false when
// the save fails.
inline bool exercise(xl::Book* b, const std::string& again) {
  for (int i = 0; i < b->sheetCount(); ++i) {
    xl::Sheet* s = b->getSheet(i);
    for (int r = s->firstRow(); r < s->lastRow() && r < s->firstRow() + 200; ++r) {
      s->rowHeight(r);
      for (int c = s->firstCol(); c < s->lastCol() && c < s->firstCol() + 50; ++c) {
        xl::Format* f = nullptr;
        s->readNum(r, c, &f);
        if (f) f->numFormat();
        s->readStr(r, c);
      }
    }
  }
  if (b->sheetCount() == 0) return true;
  b->getSheet(0)->writeStr(0, 0, u"x");
  std::u16string p(again.begin(), again.end());
  return b->save(p.c_str(), true);
}

// What is wrong with the book of `data`, its files written in folder `dir`; empty when
// nothing is (a book that does not load is no fault).
inline std::string checkCase(const uint8_t* data, size_t size, const std::string& dir) {
  if (size < 1) return "";
  const bool xlsx = data[0] & 1;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string path = dir + (xlsx ? "/in.xlsx" : "/in.xls");
  const std::string again = dir + (xlsx ? "/again.xlsx" : "/again.xls");
  try {
    if (xlsx) writePackage(path, body);
    else xl::detail::writeWorkbookStream(path, body);
  } catch (...) {
    return "";
  }
  std::string fault;
  xl::Book* b = xlsx ? xlCreateXMLBookW() : xlCreateBookW();
  const std::u16string p(path.begin(), path.end());
  if (b->load(p.c_str(), nullptr)) {
    if (!exercise(b, again)) {
      fault = "the loaded book does not save";  // our own output must be writable
    } else if (b->sheetCount() > 0) {
      xl::Book* c = xlsx ? xlCreateXMLBookW() : xlCreateBookW();
      const std::u16string a(again.begin(), again.end());
      if (!c->load(a.c_str(), nullptr)) fault = "the saved book does not load";  // nor readable
      c->release();
    }
  }
  b->release();
  return fault;
}

}  // namespace xlfuzz
