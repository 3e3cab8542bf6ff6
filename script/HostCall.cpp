/*
 * Turns the exception being handled into a failure text and stores it in `failure` and as a line
 * of `errors`. It shows the text in a message box only when reportHostFailureNow() allows and the
 * document has a showMessage hook.
 */
#include "script/HostCall.h"

#include "commands/FailureText.h"
#include "commands/GridOps.h"
#include "platform/CodePage.h"
#include "script/ScriptDocument.h"
#include "script/ScriptRun.h"

void reportHostFailure(ScriptDocument& doc, std::string& errors, std::string& failure, bool utf8) {
  try {
    std::u16string text = caughtFailureText();
    // A fixed text stands in when the caught failure has none, so `failure` is never left empty
    // and callers still see that the call failed.
    if (text.empty()) text = u"操作失败";
    failure = utf8 ? wideToUtf8(text) : wideToAnsi(text);
    errors += failure;
    errors += '\n';
    const GridHooks& hooks = doc.scriptOps().mHooks;
    if (reportHostFailureNow() && hooks.showMessage) hooks.showMessage(u"Morvel", text);
  } catch (...) {  // no memory left even for the report: the call still fails
    // A single '!' keeps `failure` non-empty, so the callback still reads as failed even when no
    // text could be built.
    if (failure.empty()) failure.assign(1, '!');
  }
}
