#include "screen/prompt_editor.h"

namespace vellumo {

void editLine(EditRequest&, Console&) {}
void editLineWithNotice(EditRequest&, Console&) {}
void clearPromptLine(TextScreen&) {}
std::string readAnswer(EditRequest&, Console&) { return {}; }

}  // namespace vellumo
