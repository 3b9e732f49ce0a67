#pragma once
// Qt's own texts (the buttons of the message boxes, the file and folder
// dialogs) in Korean, like every other text of the window.
class QCoreApplication;

namespace vorn::app {

// Installs Qt's Korean translation ("qtbase_ko.qm") from Qt's translations
// folder or, where Qt is linked statically, from the copy embedded in the
// program. Returns false, changing nothing, when neither is there: Qt's
// texts then stay in English.
bool installQtKoreanTranslation(QCoreApplication& application);

}  // namespace vorn::app
