// The module `Morvel`: each function parses its arguments, calls the slot of the running
// record and builds its result. Arguments that do not parse leave PyArg_ParseTuple's
// exception (a TypeError for a wrong count or type) to the script. After open_file has
// ended the run, and outside the run that made a call, every call raises the end-of-run
// exception.
#include "script/PythonModule.h"

#include <cmath>
#include <string>

#include "platform/CodePage.h"
#include "platform/user/Kernel.h"
#include "script/PythonRun.h"

namespace {

PyObject* gRunEnded = nullptr;  // the end-of-run exception type, made once

PythonHost& host() { return *gPythonHost; }

// False (with the end-of-run exception set) once open_file has ended the run, and for a
// call that no run under way made (an atexit handler, a thread an earlier script left).
bool live() {
  const PythonHost* caller = pythonHostOfCaller();
  if (caller && !caller->mEnded) return true;
  PyErr_SetNone(gRunEnded);
  return false;
}

PyObject* one() { return Py_BuildValue("i", 1); }
// A text from the host's UTF-8 bytes; bytes that are not UTF-8 become U+FFFD.
PyObject* text(const std::string& s) { return PyUnicode_DecodeUTF8(s.data(), Py_ssize_t(s.size()), "replace"); }

PyObject* get(PyObject*, PyObject* args) {
  int row, col;
  if (!PyArg_ParseTuple(args, "ii", &row, &col) || !live()) return nullptr;
  return Py_BuildValue("d", host().getCell(row, col));
}
PyObject* set(PyObject*, PyObject* args) {
  int row, col;
  double value;
  if (!PyArg_ParseTuple(args, "iid", &row, &col, &value) || !live()) return nullptr;
  host().setCell(row, col, value);
  return one();
}
PyObject* get_(PyObject*, PyObject* args) {
  int row, col;
  if (!PyArg_ParseTuple(args, "ii", &row, &col) || !live()) return nullptr;
  return text(host().getCellText(row, col));
}
PyObject* set_(PyObject*, PyObject* args) {
  int row, col;
  const char* s;
  if (!PyArg_ParseTuple(args, "iis", &row, &col, &s) || !live()) return nullptr;
  host().setCellText(row, col, s);
  return one();
}
PyObject* get1(PyObject*, PyObject* args) {
  const char* table;
  int row, col;
  if (!PyArg_ParseTuple(args, "sii", &table, &row, &col) || !live()) return nullptr;
  return Py_BuildValue("d", host().getTableCell(table, row, col));
}
PyObject* set1(PyObject*, PyObject* args) {
  const char* table;
  int row, col;
  double value;
  if (!PyArg_ParseTuple(args, "siid", &table, &row, &col, &value) || !live()) return nullptr;
  host().setTableCell(table, row, col, value);
  return one();
}
PyObject* get1_(PyObject*, PyObject* args) {
  const char* table;
  int row, col;
  if (!PyArg_ParseTuple(args, "sii", &table, &row, &col) || !live()) return nullptr;
  return text(host().getTableCellText(table, row, col));
}
PyObject* set1_(PyObject*, PyObject* args) {
  const char* table;
  int row, col;
  const char* s;
  if (!PyArg_ParseTuple(args, "siis", &table, &row, &col, &s) || !live()) return nullptr;
  host().setTableCellText(table, row, col, s);
  return one();
}
// Any arguments are ignored.
PyObject* save(PyObject*, PyObject*) {
  if (!live()) return nullptr;
  return Py_BuildValue("i", host().saveDocument());
}
PyObject* set_progress(PyObject*, PyObject* args) {
  int percent;
  if (!PyArg_ParseTuple(args, "i", &percent) || !live()) return nullptr;
  host().showProgress(percent);
  return one();
}
// save_as and newFile: the slot's own result for a path.
template <PathIntFn PythonHost::*slot>
PyObject* pathCall(PyObject*, PyObject* args) {
  const char* path;
  if (!PyArg_ParseTuple(args, "s", &path) || !live()) return nullptr;
  return Py_BuildValue("i", (host().*slot)(path));
}
template <IntFn PythonHost::*slot>
PyObject* count(PyObject*, PyObject*) {
  if (!live()) return nullptr;
  return Py_BuildValue("i", (host().*slot)());
}
template <PairFn PythonHost::*slot>
PyObject* pair(PyObject*, PyObject* args) {
  int a, b;
  if (!PyArg_ParseTuple(args, "ii", &a, &b) || !live()) return nullptr;
  (host().*slot)(a, b);
  return one();
}
// Unsigned, as the other engines hand it out: never negative, also past 2^31 ms.
PyObject* get_tick_count(PyObject*, PyObject*) {
  return Py_BuildValue("k", static_cast<unsigned long>(GetTickCount()));
}
// Replaces the document's content with the file and ends the run; 0 when the user kept
// the document (Cancel at the question of its unsaved changes), and the run goes on.
PyObject* open_file(PyObject*, PyObject* args) {
  const char* path;
  if (!PyArg_ParseTuple(args, "s", &path) || !live()) return nullptr;
  host().mEnded = true;
  if (!host().openFile(utf8ToWide(path))) {
    // The document was kept as it is: the run goes on.
    host().mEnded = false;
    return Py_BuildValue("i", 0);
  }
  PyErr_SetNone(gRunEnded);
  return nullptr;
}
// The save's own result: 0 for a title that no tab has or a failed save.
PyObject* saveAs1(PyObject*, PyObject* args) {
  const char* table;
  const char* path;
  if (!PyArg_ParseTuple(args, "ss", &table, &path) || !live()) return nullptr;
  return Py_BuildValue("i", host().saveTableAs(table, path));
}
PyObject* resize1(PyObject*, PyObject* args) {
  const char* table;
  int rows, cols;
  if (!PyArg_ParseTuple(args, "sii", &table, &rows, &cols) || !live()) return nullptr;
  host().resizeTable(table, rows, cols);
  return one();
}
template <AreaFn PythonHost::*slot>
PyObject* area(PyObject*, PyObject* args) {
  const char* number;
  if (!PyArg_ParseTuple(args, "s", &number) || !live()) return nullptr;
  return text((host().*slot)(number));
}
// The code truncated toward zero; codes beyond the int range are clamped to it.
PyObject* PostCodeArea(PyObject*, PyObject* args) {
  double code;
  if (!PyArg_ParseTuple(args, "d", &code) || !live()) return nullptr;
  double t = std::trunc(code);
  int32_t c = std::isnan(t) ? 0 : t <= -2147483648.0 ? INT32_MIN : t >= 2147483647.0 ? INT32_MAX : int32_t(t);
  return text(host().postCodeArea(c));
}

// A module function whose callback failed (script/HostCall.h) raises MemoryError with the
// failure's text instead of giving its result, so that the script's own except runs.
template <PyCFunction function>
PyObject* checked(PyObject* self, PyObject* args) {
  if (gPythonHost) gPythonHost->mFailure.clear();
  PyObject* result = function(self, args);
  if (!gPythonHost || gPythonHost->mFailure.empty()) return result;
  Py_XDECREF(result);
  PyErr_SetString(PyExc_MemoryError, gPythonHost->mFailure.c_str());
  return nullptr;
}

PyMethodDef kMethods[] = {
    {"get", checked<get>, METH_VARARGS, "Morvel command:get."},
    {"set", checked<set>, METH_VARARGS, "Morvel command:set."},
    {"get_", checked<get_>, METH_VARARGS, "Morvel command:get_."},
    {"set_", checked<set_>, METH_VARARGS, "Morvel command:set_."},
    {"get1", checked<get1>, METH_VARARGS, "Morvel command:get."},
    {"set1", checked<set1>, METH_VARARGS, "Morvel command:set."},
    {"get1_", checked<get1_>, METH_VARARGS, "Morvel command:get_."},
    {"set1_", checked<set1_>, METH_VARARGS, "Morvel command:set_."},
    {"save", checked<save>, METH_VARARGS, "Morvel command:save."},
    {"set_progress", checked<set_progress>, METH_VARARGS, "Morvel command:set_progress."},
    {"save_as", checked<pathCall<&PythonHost::saveDocumentAs>>, METH_VARARGS, "Morvel command:save_as."},
    {"get_row_count", checked<count<&PythonHost::rowCount>>, METH_VARARGS, "Morvel command:get_row_count."},
    {"get_col_count", checked<count<&PythonHost::colCount>>, METH_VARARGS, "Morvel command:get_col_count."},
    {"get_selected_row", checked<count<&PythonHost::selectedRow>>, METH_VARARGS,
     "Morvel command:get_selected_row."},
    {"get_selected_col", checked<count<&PythonHost::selectedCol>>, METH_VARARGS,
     "Morvel command:get_selected_col."},
    {"resize", checked<pair<&PythonHost::resizeSheet>>, METH_VARARGS, "Morvel command:resize."},
    {"get_tick_count", checked<get_tick_count>, METH_VARARGS, "Morvel command:get_tick_count."},
    {"insert_col", checked<pair<&PythonHost::insertCols>>, METH_VARARGS, "Morvel command:insert_col."},
    {"insert_row", checked<pair<&PythonHost::insertRows>>, METH_VARARGS, "Morvel command:insert_row."},
    {"open_file", checked<open_file>, METH_VARARGS, "Morvel command:open_file."},
    {"sort", checked<pair<&PythonHost::sortSelection>>, METH_VARARGS, "Morvel command:sort."},
    {"saveAs1", checked<saveAs1>, METH_VARARGS, "Morvel command:saveAs1."},
    {"resize1", checked<resize1>, METH_VARARGS, "Morvel command:resize1."},
    {"newFile", checked<pathCall<&PythonHost::createFile>>, METH_VARARGS, "Morvel command:newFile."},
    {"PhoneArea", checked<area<&PythonHost::phoneArea>>, METH_VARARGS, "Morvel command:PhoneArea."},
    {"IdCardArea", checked<area<&PythonHost::idCardArea>>, METH_VARARGS, "Morvel command:IdCardArea."},
    {"PostCodeArea", checked<PostCodeArea>, METH_VARARGS, "Morvel command:PostCodeArea."},
    {nullptr, nullptr, 0, nullptr},
};
static_assert(sizeof kMethods / sizeof kMethods[0] == 28);

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT, "Morvel", "Morvel module doc string", -1, kMethods, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

PyObject* pythonRunEndedError() { return gRunEnded; }

extern "C" PyObject* PyInit_Math() {
  if (!gRunEnded) gRunEnded = PyErr_NewException("Morvel.RunEnded", PyExc_BaseException, nullptr);
  if (!gRunEnded) return nullptr;
  return PyModule_Create2(&kModule, 1013);
}
