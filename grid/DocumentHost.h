// What a document asks of the program that holds it: the main window, the other open
// documents, new tabs, its own tab, and the question before its content is replaced. The
// tab side installs the program's host (tabs/Documents.cpp); until one is installed a
// document stands alone: no main window, no other documents, no new tabs (New and the
// paged open in a new tab do nothing, a drop is released), its path shown by its title
// only, and a workbook opens its first sheet. UI thread only.
#pragma once
#include <string>
#include <vector>

#include "platform/windows.h"

class CGrid;

class DocumentHost {
 public:
  virtual ~DocumentHost() = default;

  // The main window (owner of message boxes, carrier of the menu's marks, receiver of the
  // commands a grid has no use for); null while there is none.
  virtual HWND mainWindow() { return nullptr; }
  // The document the user works in; null when none is current.
  virtual CGrid* currentDocument() { return nullptr; }
  // Every open document, in the order the user sees them.
  virtual std::vector<CGrid*> allDocuments() { return {}; }
  // A new document beside the others; a non-empty path is loaded. Null when none can be made.
  virtual CGrid* openInNewTab(const std::u16string& path) { return nullptr; }
  // A new document opened through the paged-open dialog.
  virtual void pagedOpenInNewTab() {}
  // Files or folders dropped on a document window, each opened; the drop is released.
  virtual void onDropFiles(HDROP drop);
  // Before `document`'s content is replaced (New, Open, a script's open_file): the save
  // question of its unsaved changes. False keeps the document as it is.
  virtual bool mayReplaceDocument(CGrid* document);
  // The document's path has changed (an open, a save to a new path): what shows it follows.
  virtual void showPathInTab(CGrid* document) {}
  // An open of `document` failed: what showed its path shows a new table.
  virtual void forgetDocumentPath(CGrid* document) {}
  // Loads the workbook at `path`: its first sheet into `document`, which the host may
  // follow with the book's other sheets. False when the first sheet did not load.
  virtual bool openWorkbook(CGrid* document, const std::u16string& path);
};

// The installed host, or the stand-alone one above.
DocumentHost& documentHost();
// Installs `host` (null: the stand-alone one again); the caller keeps it alive.
void setDocumentHost(DocumentHost* host);
