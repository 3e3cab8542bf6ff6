// The host of a document that stands alone, and the one installed.
#include "grid/DocumentHost.h"

#include "grid/Grid.h"
#include "store/workbook/ExcelBook.h"

namespace {
// The stand-alone host, whose base-class methods give the defaults while no host is installed.
DocumentHost gStandAlone;
// Null until setDocumentHost installs a host; this file does not own it.
DocumentHost* gHost = nullptr;
}  // namespace

DocumentHost& documentHost() { return gHost ? *gHost : gStandAlone; }

void setDocumentHost(DocumentHost* host) { gHost = host; }

void DocumentHost::onDropFiles(HDROP drop) { DragFinish(drop); }

bool DocumentHost::mayReplaceDocument(CGrid* document) { return document->askToSave(false); }

bool DocumentHost::openWorkbook(CGrid* document, const std::u16string& path) {
  ExcelBook book(document->mCore, path, BookStart::LoadFile, ExportExtent::All);
  const std::vector<std::u16string> names = book.sheetNames();
  // A book with no sheets returns false without opening anything; otherwise only the first sheet
  // is opened, at index 0.
  return !names.empty() && document->openSheet(path, book, names[0], 0);
}
