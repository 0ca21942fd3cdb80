// What the program does before its first window: French texts for Qt's own dialogs, the
// program's name and icon.
#pragma once

class QApplication;

namespace pelvaro {

void PreparerApplication(QApplication& application);

}  // namespace pelvaro
