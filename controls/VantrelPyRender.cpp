/*
 * Colours Python text through renderNames: names after `class` or `def` become struct or function,
 * and table-keyed names keep their class. The rest fall to the frame's call-or-variable rule.
 */
#include "controls/VantrelPyRender.h"

#include "controls/ScriptLexer.h"
#include "controls/ScriptRenderFrame.h"

void VantrelPyRender::render(const std::u16string& text) {
  ScriptLexer lexer(text.data(), text.size());
  renderNames(
      lexer, [&] { return lexer.nextPython(); },
      [&](const std::u16string& name) -> std::u16string {
        if (isNameToken(lexer.prev1, u"class")) return u"C_Struct";
        if (isNameToken(lexer.prev1, u"def")) return u"C_Function";
        if (hasKey(name)) return name;
        return {};
      });
}
