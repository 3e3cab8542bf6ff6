/*
 * Rethrows the exception being handled and turns narrow strings, standard exceptions, or anything
 * else into user text.
 */
#include "commands/FailureText.h"

#include <exception>

#include "platform/CodePage.h"

std::u16string caughtFailureText() {
  try {
    throw;
  } catch (const std::string& text) {
    return utf8ToWide(text);
  } catch (const char* text) {
    return utf8ToWide(text ? text : "");
  } catch (const std::exception& e) {
    return utf8ToWide(e.what());
  } catch (...) {
    return u"操作失败";
  }
}
