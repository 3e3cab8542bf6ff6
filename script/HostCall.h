// The one way a host record's callback runs for a script engine. No exception (a sheet
// allocation failure above all) may leave a callback: it would unwind through frames of
// code that libtcc compiled, of the Python interpreter or of exprtk, which cannot take
// it. A callback that throws is reported as a failed command is, and the script gets the
// function's failure result instead.
#pragma once
#include <string>
#include <type_traits>

class ScriptDocument;

// Reports the exception being handled (call inside a catch block) by a callback of the
// record whose errors and failure are given: a message box captioned "Morvel" with its
// text over the document (the first failure of a run, every one outside a run), the
// text as a line of the run's errors, and the text in `failure`, where the engine's
// function finds that the call failed. Texts are UTF-8 for the Python record, else ANSI.
void reportHostFailure(ScriptDocument& doc, std::string& errors, std::string& failure, bool utf8);

// Runs `call` for a callback of `host` (ExprtkHost, TccHost or PythonHost). Returns its
// result, or after a failure a value-initialised one (0, an empty text) with
// host.mFailure set; host.mFailure is emptied first.
template <typename Host, typename Call>
auto hostCall(Host& host, ScriptDocument& doc, Call&& call) -> decltype(call()) {
  using Result = decltype(call());
  host.mFailure.clear();
  try {
    return call();
  } catch (...) {
    reportHostFailure(doc, host.mErrors, host.mFailure, Host::kUtf8);
  }
  if constexpr (!std::is_void_v<Result>) return Result{};
}
